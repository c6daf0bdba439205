; Data: strings, shapes, tunes, the test screen's lines, tables, font.
; Part of the system ROM (main.asm).

; ================================================================ data
str_title       FCC   "MOONDROP"
                FCB   0
str_press       FCC   "PRESS A BUTTON"
                FCB   0
str_howto_play  FCC   "THRUST/TURN: SLOW+UPRIGHT ON PAD"
                FCB   0
HOWTO_X         EQU   -(32*15/2-2)/2    ; 32 characters of 7.5 units, centred
str_high        FCC   "HIGH "
                FCB   0
str_hi          FCC   "HI "
                FCB   0
str_fuel        FCC   "FUEL "
str_empty       FCB   0
str_demo        FCC   "DEMO"
                FCB   0
str_level       FCC   "LEVEL "
                FCB   0
str_landed      FCC   "LANDED +"
                FCB   0
str_crashed     FCC   "CRASHED"
                FCB   0
str_over        FCC   "GAME OVER"
                FCB   0
str_table       FCC   "HIGH SCORES"
                FCB   0
str_newhigh     FCC   "NEW HIGH SCORE"
                FCB   0
str_howto       FCC   "UP DOWN: LETTER"
                FCB   0
str_howto2      FCC   "BUTTON: NEXT"
                FCB   0
entry_bar_x     FCB   -28,-9,10         ; under each large initial
zoom_recip      FCB   128,120,114,108,102,98,93,89,85,82,79,76,73,71,68,66,64 ; 4096 / zoom, zoom even

; The lander: (flag, Y, X) points about its centre, y up, each
; coordinate an index into k_values (16 rate units = 1 position unit).
k_values        FCB   0,16,24,32,40,48,64,80
lander_shape
                FCB   $00,7,-2          ; cabin
                FCB   $80,7,2
                FCB   $80,5,4
                FCB   $80,0,4
                FCB   $80,0,-4
                FCB   $80,5,-4
                FCB   $80,7,-2
                FCB   $00,0,-3          ; left leg and foot
                FCB   $80,-6,-6
                FCB   $00,-6,-7
                FCB   $80,-6,-5
                FCB   $00,0,3           ; right leg and foot
                FCB   $80,-6,6
                FCB   $00,-6,5
                FCB   $80,-6,7
                FCB   $00,0,-1          ; nozzle
                FCB   $80,-1,-2
                FCB   $80,-1,2
                FCB   $80,0,1
                FCB   $01
flame_short     FCB   $00,-1,-1
                FCB   $80,-5,0
                FCB   $80,-1,1
                FCB   $01
flame_long      FCB   $00,-1,-1
                FCB   $80,-7,0
                FCB   $80,-1,1
                FCB   $01

; Pieces of a crash: (Y, X) rates.
debris          FCB   44,6,30,-34,8,40,-20,36,-12,-40,36,22,-30,-10,20,-28

; The sky: after the first star (draw_stars), the moves to the others at
; scale 63 as (Y, X) rates, for ex_dots.
stars           FCB   14
                FCB   44,48,68,-24,64,-32,68,20,-28,52,36,88,-50,64
                FCB   38,68,-32,72,42,68,-52,44,-46,-52,-64,36,-64,20

; The joystick cross for the test screen (scale 15).
cross           FCB   $00,0,-60,$80,0,120,$00,-60,-60,$80,120,0,$01

; Tunes: per channel (notes, loudest volume); notes are (note, frames)
; pairs, note 0 a rest, $FF loops, $FE ends the channel.
tune_title      FDB   title_a
                FCB   12
                FDB   title_b
                FCB   10
                FDB   title_c
                FCB   7
tune_ready      FDB   ready_a           ; a lander appears
                FCB   12
                FDB   tune_end
                FCB   0
                FDB   tune_end
                FCB   0
tune_landed     FDB   landed_a
                FCB   13
                FDB   landed_b
                FCB   9
                FDB   landed_c
                FCB   9

title_a         FCB   N_E5,8,N_A4,8,N_C5,8,N_E5,8,N_D5,16,N_C5,16
                FCB   N_C5,8,N_F4,8,N_A4,8,N_C5,8,N_B4,16,N_A4,16
                FCB   N_G4,8,N_C5,8,N_E5,8,N_G5,8,N_F5,16,N_E5,16
                FCB   N_D5,16,N_B4,16,N_G4,16,0,16
                FCB   $FF
title_b         FCB   N_A2,16,N_E3,16,N_A3,16,N_E3,16
                FCB   N_F2,16,N_C3,16,N_F3,16,N_C3,16
                FCB   N_C3,16,N_G3,16,N_C4,16,N_G3,16
                FCB   N_G2,16,N_D3,16,N_G3,16,N_B2,16
                FCB   $FF
title_c         FCB   N_C4,32,N_E4,32,N_A3,32,N_C4,32
                FCB   N_E4,32,N_G4,32,N_D4,32,N_B3,32
                FCB   $FF
landed_a        FCB   N_C5,6,N_E5,6,N_G5,6,N_C5,4,N_E5,4,N_G5,4,N_C5,30,$FE
ready_a         FCB   N_G4,5,N_C5,5,N_E5,5,N_G5,12
tune_end        FCB   $FE
landed_b        FCB   0,18,N_G4,30,$FE
landed_c        FCB   0,18,N_E4,30,$FE

; The test screen's lines (scale 127, units of 128 beam units).
                INCLUDE "testlists.asm"

                INCLUDE "tables.asm"
                INCLUDE "font.asm"
