; Shapes, texts, scores and sounds. Part of NEEDLE RUN (needle.asm).

; ================================================================ shapes
; the shaft's edges from the near corners (118 units out) to the far
; ones (10 out), at scale 255: a rate is 2 units
shaft_list      FCB   VL_DRAW,-54,54    ; near top left to far top left
                FCB   VL_DRAW,0,10      ; far top edge
                FCB   VL_DRAW,54,54     ; out to the near top right
                FCB   VL_MOVE,-118,0    ; down to the near bottom right
                FCB   VL_DRAW,54,-54
                FCB   VL_DRAW,0,-10     ; far bottom edge
                FCB   VL_DRAW,-54,-54
                FCB   VL_END

; a wall's lists, copied to RAM (plate_far ...) where draw_wall fills in
; the moves: far, the plate's frame and the lines from its corners to the
; hole's, then the hole from its bottom left; near, the frame alone, then
; the hole from its top left
list_templates
                FCB   VL_DRAW,0,0,VL_DRAW,0,0,VL_DRAW,0,0,VL_DRAW,0,0 ; the frame
                FCB   VL_DRAW,0,0,VL_MOVE,0,0,VL_DRAW,0,0             ; corner lines
                FCB   VL_MOVE,0,0,VL_DRAW,0,0,VL_MOVE,0,0,VL_DRAW,0,0
                FCB   VL_END
                FCB   VL_MOVE,0,0,VL_DRAW,0,0,VL_DRAW,0,0,VL_DRAW,0,0,VL_DRAW,0,0,VL_END
                FCB   VL_DRAW,0,0,VL_DRAW,0,0,VL_DRAW,0,0,VL_DRAW,0,0,VL_END
                FCB   VL_MOVE,0,0,VL_DRAW,0,0,VL_DRAW,0,0,VL_DRAW,0,0,VL_DRAW,0,0,VL_END
list_templates_end

; the aim: a diamond 3 units across each way, at scale 31 (4 rates a unit)
aim_list        FCB   VL_MOVE,0,-12
                FCB   VL_DRAW,12,12,VL_DRAW,-12,12,VL_DRAW,-12,-12,VL_DRAW,12,-12
                FCB   VL_END

; the ship from behind: swept wings and a fin, in rates of 3/4 unit at
; SHIP_SCALE (the lives at the top draw it at scale 31)
ship_list       FCB   VL_MOVE,-2,-14    ; left wing tip
                FCB   VL_DRAW,6,14      ; to the top of the body
                FCB   VL_DRAW,-6,14     ; right wing tip
                FCB   VL_DRAW,-4,-14    ; under the body
                FCB   VL_DRAW,4,-14     ; back to the left tip
                FCB   VL_MOVE,6,14
                FCB   VL_DRAW,6,0       ; the fin
                FCB   VL_END

; four small ships in a row (LIVES_MAX) for the ships left, at scale 31:
; each is ship_list (which ends 10 rates above its start) and a move to
; the next
SHIPS_STEP      EQU   3*8
ships_row       FCB   VL_MOVE,-2,-14,VL_DRAW,6,14,VL_DRAW,-6,14,VL_DRAW,-4,-14
                FCB   VL_DRAW,4,-14,VL_MOVE,6,14,VL_DRAW,6,0,VL_MOVE,-10,56
                FCB   VL_MOVE,-2,-14,VL_DRAW,6,14,VL_DRAW,-6,14,VL_DRAW,-4,-14
                FCB   VL_DRAW,4,-14,VL_MOVE,6,14,VL_DRAW,6,0,VL_MOVE,-10,56
                FCB   VL_MOVE,-2,-14,VL_DRAW,6,14,VL_DRAW,-6,14,VL_DRAW,-4,-14
                FCB   VL_DRAW,4,-14,VL_MOVE,6,14,VL_DRAW,6,0,VL_MOVE,-10,56
                FCB   VL_MOVE,-2,-14,VL_DRAW,6,14,VL_DRAW,-6,14,VL_DRAW,-4,-14
                FCB   VL_DRAW,4,-14,VL_MOVE,6,14,VL_DRAW,6,0
                FCB   VL_END

; the bar under the initial being set, at scale 127
bar_list        FCB   VL_DRAW,0,24,VL_END

; the wreck's pieces: Y, X units a frame
debris_speeds   FCB   2,0,1,2,0,2,-1,2,-2,0,-1,-2
                FCB   0,-2,1,-2,3,1,1,-3,-3,-1,-1,3
                FCB   2,0,1,2,0,2,-1,2,-2,0,-1,-2

; ================================================================ scores
; points for a wall by level (BCD), levels 1-10 and on
points_tab      FDB   $0010,$0015,$0020,$0025,$0030,$0040,$0050,$0060,$0075,$0100

; the high-score table as the cartridge comes: initials, score (BCD)
hs_default      FCC   "NDL"
                FCB   $00,$20,$00
                FCC   "RUN"
                FCB   $00,$15,$00
                FCC   "GAP"
                FCB   $00,$10,$00
                FCC   "ZIP"
                FCB   $00,$05,$00
                FCC   "ACE"
                FCB   $00,$02,$50

; ================================================================ texts
txt_title       FCC   "NEEDLE RUN"
                FCB   0
txt_rule1       FCC   "FLY THROUGH THE HOLES"
                FCB   0
txt_press       FCC   "PRESS A BUTTON"
                FCB   0
txt_scores      FCC   "BEST"
                FCB   0
txt_over        FCC   "GAME OVER"
                FCB   0
txt_new_hs      FCC   "NEW HIGH SCORE"
                FCB   0
txt_initials    FCC   "ENTER YOUR INITIALS"
                FCB   0
txt_demo        FCC   "DEMO"
                FCB   0
txt_level       FCC   "LEVEL"
                FCB   0

; ================================================================ sounds
; effects: tone period, noise, volume, envelope period and shape, frames,
; frames a volume step
sfx_pass        FDB   107               ; 876 Hz, short
                FCB   0,13
                FDB   0
                FCB   0,8,1
sfx_perfect     FDB   71                ; 1320 Hz, longer and louder, and a
                FCB   0,15              ; fourth higher for each in a row
                FDB   0
                FCB   0,16,1
                FDB   53                ; 1769 Hz
                FCB   0,15
                FDB   0
                FCB   0,16,1
                FDB   40                ; 2344 Hz
                FCB   0,15
                FDB   0
                FCB   0,16,1
                FDB   30                ; 3125 Hz
                FCB   0,15
                FDB   0
                FCB   0,16,1
sfx_crash       FDB   0                 ; noise falling away over a second
                FCB   28,16
                FDB   $1800
                FCB   0,70,0
sfx_level       FDB   142               ; 660 Hz, held
                FCB   0,14
                FDB   0
                FCB   0,30,2
sfx_ship        FDB   94                ; 997 Hz, held and falling slowly
                FCB   0,15
                FDB   0
                FCB   0,40,3
sfx_tick        FDB   180
                FCB   0,10
                FDB   0
                FCB   0,3,0

; tunes: three channels of (note, frames); note 1 is E2, a semitone a step
tune_title      FDB   title_a
                FCB   12
                FDB   title_b
                FCB   10
                FDB   silent
                FCB   0
tune_game       FDB   game_a
                FCB   9
                FDB   silent
                FCB   0
                FDB   silent
                FCB   0
tune_over       FDB   over_a
                FCB   12
                FDB   over_b
                FCB   10
                FDB   silent
                FCB   0
tune_entry      FDB   entry_a
                FCB   13
                FDB   entry_b
                FCB   10
                FDB   silent
                FCB   0

silent          FCB   TUNE_END

; A minor, four bars of 96 frames
title_a         FCB   30,12,25,12,30,12,33,12,32,24,28,24
                FCB   30,12,25,12,30,12,35,12,33,24,32,24
                FCB   33,12,32,12,30,12,28,12,25,24,28,24
                FCB   30,48,0,48
                FCB   TUNE_LOOP
title_b         FCB   6,24,13,24,6,24,13,24
                FCB   11,24,18,24,4,24,11,24
                FCB   9,24,16,24,13,24,20,24
                FCB   6,48,0,48
                FCB   TUNE_LOOP

; a driving bass: A, G, F, G in octaves
game_a          FCB   6,6,18,6,6,6,18,6,6,6,18,6,6,6,18,6
                FCB   4,6,16,6,4,6,16,6,4,6,16,6,4,6,16,6
                FCB   2,6,14,6,2,6,14,6,2,6,14,6,2,6,14,6
                FCB   4,6,16,6,4,6,16,6,4,6,16,6,4,6,16,6
                FCB   TUNE_LOOP

over_a          FCB   25,12,23,12,21,12,20,12,18,48,TUNE_END
over_b          FCB   6,48,1,48,TUNE_END

entry_a         FCB   30,8,34,8,37,8,42,32,TUNE_END
entry_b         FCB   18,8,22,8,25,8,30,32,TUNE_END
