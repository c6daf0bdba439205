; ======================================================================
; RALLY: a game for two. Each player has a bat at one end of the court
; and a controller of their own: the first controller's stick moves the
; left bat, the second controller's the right one. A ball missed is a
; point for the other side; seven points win. A cartridge for the open
; system ROM, written against its routine table (afterglow.inc) and the
; documented hardware.
;
; The cartridge has two banks. Bank 0 ($0000-$7FFF of the image) is the
; game; bank 1 (the image's second 32 KiB, assembled at $8000 here and
; seen at $0000 once switched in) holds the sampled sounds, which a
; player routine copied into RAM plays through the DAC: the bank is
; switched while the code runs outside the cartridge area.
; ======================================================================

                INCLUDE "afterglow.inc"
                SETDP $D0

; ---------------------------------------------------------------- rules
TOP             EQU   100       ; the court's walls, units from the centre
BAT_X           EQU   112       ; the bats' distance from the centre line
BAT_H           EQU   14        ; a bat's half height
BAT_MAX         EQU   TOP-BAT_H ; how far a bat's centre may go
BALL_R          EQU   2         ; the ball's half size
OUT_X           EQU   122       ; past this the ball is lost
SERVE_SPEED     EQU   $0180     ; units a frame (8.8) towards the receiver
SPEED_STEP      EQU   $0010     ; added at each return
SPEED_MAX       EQU   $0380
SERVE_WAIT      EQU   60        ; frames the ball waits at the centre
WIN             EQU   7         ; points that win the game
OVER_FRAMES     EQU   200       ; the winner shows this long

MODE_TITLE      EQU   0
MODE_PLAY       EQU   1
MODE_OVER       EQU   2

; The bank line: port B bit 6. The executive keeps DDRB at $9F, the line
; an input that the cartridge pulls up: bank 0. With DDRB bit 6 set, port
; B's bit 6 drives it, and the executive writes port B with bit 6 clear,
; so DDRB alone chooses the bank.
DDRB_BANK0      EQU   $9F
DDRB_BANK1      EQU   $DF
BANK1           EQU   $8000     ; bank 1's assembly address; it is seen at $0000
PB_SOUND        EQU   $86       ; RAMP released, multiplexer on, channel 3: the DAC is heard
PB_SOUND_OFF    EQU   $87       ; the same channel, multiplexer off
PB_IDLE         EQU   $81       ; RAMP released, multiplexer off, sound bus inactive
PB_LATCH        EQU   $99       ; sound bus: latch a register number
PB_READ         EQU   $89       ; sound bus: read the latched register
SAMPLE_DELAY    EQU   32        ; the player's delay loop: 189 cycles a sample

; ================================================================ header
                ORG   $0000
                FCC   "GLOW"
                FCB   CART_FORMAT_1
                FCB   EX_TABLE_VERSION
                FDB   start
                FDB   0                 ; length: afterglow-cart fills it in
                FDB   0                 ; checksum: likewise
                FDB   ram_end-CART_RAM
                FDB   0
                FCC   "RALLY"
                FCB   0

; ================================================================ main
start
                LDX   #play_code        ; the sample player goes to RAM
                LDU   #play_ram
copy            LDA   ,X+
                STA   ,U+
                CMPX  #play_code_end
                BNE   copy
                JSR   title_enter
main_loop
                JSR   ex_frame
                JSR   read_p2
                LDX   mtime
                LEAX  1,X
                STX   mtime
                LDA   mode
                CMPA  #MODE_PLAY
                BEQ   m_play
                CMPA  #MODE_OVER
                BEQ   m_over
                JSR   title_frame
                BRA   main_loop
m_play          JSR   play_frame
                BRA   main_loop
m_over          JSR   over_frame
                BRA   main_loop

; ================================================================ title
title_enter
                LDA   #MODE_TITLE
                STA   mode
                CLR   mtime
                CLR   mtime+1
                RTS

title_frame
                LDA   #BRI_FULL
                JSR   ex_bright
                LDX   #t_title
                LDD   #$3CCE            ; Y 60, X -50
                LDY   #SCALE_BIG
                JSR   ex_print
                LDA   #$50
                JSR   ex_bright
                LDX   #t_two
                LDD   #$10CB            ; Y 16, X -53
                LDY   #SCALE_TEXT
                JSR   ex_print
                LDA   mtime+1           ; the prompt blinks
                BITA  #$20
                BNE   tf_keys
                LDX   #t_press
                LDD   #$D8CB            ; Y -40, X -53
                LDY   #SCALE_TEXT
                JSR   ex_print
tf_keys         LDA   ex_new            ; a button of either player starts
                ORA   p2_new
                BEQ   tf_done
                LDX   #smp_start-BANK1
                LDY   #smp_start_end-smp_start
                JSR   play_ram
                JSR   game_enter
tf_done         RTS

; ================================================================ play
game_enter
                LDA   #MODE_PLAY
                STA   mode
                CLR   mtime
                CLR   mtime+1
                LDX   #score1
                CLR   ,X+
                CLR   ,X+
                CLR   ,X+
                CLR   ,X+
                CLR   ,X+
                CLR   ,X
                CLR   p1y
                CLR   p2y
                CLR   serve_dir
                ; fall into serve_enter

; serve_enter: the ball at the centre, waiting to be served.
serve_enter
                LDD   #0
                STD   bx
                STD   by
                STD   vx
                STD   vy
                LDA   #SERVE_WAIT
                STA   serve_t
                RTS

play_frame
                LDA   ex_joy_y          ; the left bat follows the first stick
                LDX   #p1y
                BSR   move_bat
                LDA   p2_joy_y          ; the right one the second
                LDX   #p2y
                BSR   move_bat
                LDA   serve_t
                BEQ   pf_ball
                DECA
                STA   serve_t
                BNE   pf_draw
                JSR   serve
                BRA   pf_draw
pf_ball         JSR   move_ball
pf_draw         JMP   draw_court

; move_bat: A = stick (signed), X = the bat's centre. The bat moves a
; sixteenth of the stick a frame (-8 .. 8, rounded, so that a stick read
; a step off the centre leaves it still), within the court.
move_bat
                ASRA
                ADDA  #4
                ASRA
                ASRA
                ASRA
                ADDA  ,X
                CMPA  #BAT_MAX
                BLE   mb_low
                LDA   #BAT_MAX
mb_low          CMPA  #-BAT_MAX
                BGE   mb_set
                LDA   #-BAT_MAX
mb_set          STA   ,X
                RTS

; serve: towards each side in turn, a little up or down at random.
serve
                JSR   ex_random
                ANDA  #$7F
                SUBA  #$40              ; -64 .. 63 256ths: up to a quarter unit a frame
                TFR   A,B
                SEX
                STD   vy
                LDD   #SERVE_SPEED
                COM   serve_dir
                BEQ   sv_set
                LDD   #-SERVE_SPEED
sv_set          STD   vx
                RTS

move_ball
                LDD   by
                ADDD  vy
                STD   by
                CMPA  #TOP-BALL_R       ; the walls
                BLT   mv_bottom
                LDD   #(TOP-BALL_R)*256
                BRA   mv_bounce
mv_bottom       CMPA  #-TOP+BALL_R
                BGT   mv_x
                LDD   #(-TOP+BALL_R)*256
mv_bounce       STD   by
                LDD   #0
                SUBD  vy
                STD   vy
                LDA   #1
                LDX   #sfx_wall
                JSR   ex_sfx
mv_x            LDD   bx
                ADDD  vx
                STD   bx
                TST   vx                ; which way it flies: the bat it meets
                BMI   mv_left
                CMPA  #BAT_X-4
                BLT   mv_done
                CMPA  #BAT_X+2
                BGT   mv_out_r
                LDB   p2y
                BSR   meets
                BCC   mv_done
                LDA   #BAT_X-4
                BRA   mv_return
mv_out_r        CMPA  #OUT_X
                BLE   mv_done
                LDX   #score1           ; the left player wins the point
                BRA   point
mv_left         CMPA  #-BAT_X+4
                BGT   mv_done
                CMPA  #-BAT_X-2
                BLT   mv_out_l
                LDB   p1y
                BSR   meets
                BCC   mv_done
                LDA   #-BAT_X+4
mv_return       CLRB                    ; back out in front of the bat
                STD   bx
                BSR   ret_ball
mv_done         RTS
mv_out_l        CMPA  #-OUT_X
                BGE   mv_done
                LDX   #score2
                ; fall into point

; point: X = the winner's score. The sampled sound, then the next serve
; or the end of the game.
point
                LDD   #$0001
                JSR   ex_score_add
                LDA   2,X
                PSHS  A
                LDX   #smp_point-BANK1
                LDY   #smp_point_end-smp_point
                JSR   play_ram
                PULS  A
                CMPA  #WIN
                LBLO  serve_enter
                LDA   #1                ; the winner: 1 or 2
                LDB   score2+2
                CMPB  #WIN
                BNE   pt_over
                INCA
pt_over         STA   winner
                LDA   #MODE_OVER
                STA   mode
                CLR   mtime
                CLR   mtime+1
                RTS

; meets: B = the bat's centre. Carry set when the ball touches the bat;
; then `hit` is where (the ball's Y less the bat's, signed).
meets
                PSHS  A
                NEGB
                ADDB  by                ; the ball's Y less the bat's
                STB   hit
                BPL   mt_pos
                NEGB
mt_pos          CMPB  #BAT_H+BALL_R
                PULS  A
                BHI   mt_miss
                ORCC  #1
                RTS
mt_miss         ANDCC #$FE
                RTS

; ret_ball: the bat sends the ball back, a little faster, steeper the
; further from the bat's middle it was met.
ret_ball
                LDD   vx
                BPL   rb_pos
                LDD   #0
                SUBD  vx                ; D = speed
                BSR   faster
                BRA   rb_set
rb_pos          BSR   faster
                STD   ,--S
                LDD   #0
                SUBD  ,S++
rb_set          STD   vx
                LDB   hit
                SEX
                ASLB                    ; a sixteenth of a unit a frame per unit off the middle
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                STD   vy
                CLRA
                LDX   #sfx_bat
                JMP   ex_sfx
faster          ADDD  #SPEED_STEP
                CMPD  #SPEED_MAX
                BLS   fs_done
                LDD   #SPEED_MAX
fs_done         RTS

; ================================================================ over
over_frame
                JSR   draw_court
                LDA   #BRI_FULL
                JSR   ex_bright
                LDX   #t_player
                LDD   #$28C4            ; Y 40, X -60
                LDY   #15
                JSR   ex_print
                LDX   #t_one
                LDA   winner
                CMPA  #1
                BEQ   ov_name
                LDX   #t_two_digit
ov_name         LDD   #$2828            ; Y 40, X 40
                LDY   #15
                JSR   ex_print
                LDX   #t_wins
                LDD   #$08E2            ; Y 8, X -30
                LDY   #15
                JSR   ex_print
                LDD   mtime
                CMPD  #OVER_FRAMES
                BLO   ov_done
                JMP   title_enter
ov_done         RTS

; ================================================================ drawing
draw_court
                JSR   ex_begin          ; the walls
                LDD   #TOP*256+(-120&$FF)
                JSR   ex_moveto
                LDX   #l_wall
                LDD   #SCALE_POS*256+$48
                JSR   ex_list
                JSR   ex_end
                JSR   ex_begin
                LDD   #(-TOP&$FF)*256+(-120&$FF)
                JSR   ex_moveto
                LDX   #l_wall
                JSR   ex_shape
                JSR   ex_end
                LDA   p1y               ; the bats
                LDB   #-BAT_X
                BSR   draw_bat
                LDA   p2y
                LDB   #BAT_X
                BSR   draw_bat
                JSR   ex_begin          ; the ball
                LDA   by
                LDB   bx
                ADDA  #BALL_R
                SUBB  #BALL_R
                JSR   ex_moveto
                LDX   #l_ball
                LDD   #SCALE_POS*256+BRI_FULL
                JSR   ex_list
                JSR   ex_end
                LDX   #score1           ; the scores, each above its side
                LDD   #$76C0            ; Y 118, X -64
                LDY   #SCALE_BIG
                JSR   ex_score_print
                LDX   #score2
                LDD   #$7630            ; Y 118, X 48
                LDY   #SCALE_BIG
                JMP   ex_score_print

; draw_bat: A = the bat's centre Y, B = its X.
draw_bat
                PSHS  A
                JSR   ex_begin          ; (which keeps B)
                PULS  A
                ADDA  #BAT_H
                JSR   ex_moveto
                LDX   #l_bat
                LDD   #SCALE_POS*256+BRI_FULL
                JSR   ex_list
                JMP   ex_end

; ================================================================ input
; read_p2: the second controller, read as the executive reads the first:
; p2_held / p2_new its buttons 1-4 (bits 0-3, 1 = held), p2_joy_y its
; vertical pot, signed (-128 down .. 127 up).
read_p2
                LDA   #14               ; sound register 14: bits 4-7 are its buttons
                STA   <VIA_ORA
                LDA   #PB_LATCH
                STA   <VIA_ORB
                LDA   #PB_IDLE
                STA   <VIA_ORB
                CLR   <VIA_DDRA         ; port A in while the generator drives it
                LDA   #PB_READ
                STA   <VIA_ORB
                LDB   <VIA_ORA
                LDA   #PB_IDLE
                STA   <VIA_ORB
                LDA   #$FF
                STA   <VIA_DDRA
                COMB                    ; 0 = pressed on the wire
                LSRB
                LSRB
                LSRB
                LSRB
                LDA   p2_held
                STB   p2_held
                COMA
                ANDA  p2_held
                STA   p2_new
                ; The vertical pot is channel 3's reference, and channel 3 is
                ; also the sound channel: select it once with the DAC at its
                ; middle (silence), then turn the multiplexer off. The
                ; comparator keeps the reference, and the trials below never
                ; reach the amplifier.
                CLR   <VIA_ORA
                LDA   #PB_SOUND
                STA   <VIA_ORB
                LDA   #PB_SOUND_OFF
                STA   <VIA_ORB
                CLR   pot_r
                LDB   #$80
rp_loop         TFR   B,A
                ORA   pot_r
                PSHS  A
                EORA  #$80              ; port A is the DAC value less 128
                STA   <VIA_ORA
                LDA   <VIA_ORB
                ANDA  #$20              ; comparator: DAC below the pot
                PULS  A
                BEQ   rp_no
                STA   pot_r
rp_no           LSRB
                BNE   rp_loop
                LDA   pot_r
                EORA  #$80
                STA   p2_joy_y
                CLR   <VIA_ORA
                LDA   #PB_IDLE
                STA   <VIA_ORB
                RTS

; ================================================================ sound
; play_code, run from RAM (play_ram): plays a sampled sound from bank 1
; through the DAC. X = the sound's address in bank 1, Y = its length.
; The cartridge area shows bank 1 while it plays, so this must not run
; from there. Each sample takes 189 cycles (7,937 a second); the frame
; timer is restarted each time it runs out, so the console's frames go
; on at 50 a second while the picture stands still.
play_code
                LDA   #DDRB_BANK1       ; the bank line driven low: bank 1
                STA   <VIA_DDRB
                LDA   #PB_SOUND         ; the amplifier hears the DAC
                STA   <VIA_ORB
pc_loop         LDA   ,X+
                STA   <VIA_ORA
                LDA   <VIA_IFR
                BITA  #$20
                BNE   pc_frame
pc_wait         LDB   #SAMPLE_DELAY
pc_delay        DECB
                BNE   pc_delay
                LEAY  -1,Y
                BNE   pc_loop
                CLR   <VIA_ORA          ; the channel back to the middle: silence
                LDA   #PB_IDLE
                STA   <VIA_ORB
                LDA   #DDRB_BANK0       ; the line an input again: bank 0
                STA   <VIA_DDRB
                RTS
pc_frame        LDD   #FRAME_CYCLES     ; the next frame's timer
                STB   <VIA_T2CL
                STA   <VIA_T2CH
                BRA   pc_wait
play_code_end
PLAY_SIZE       EQU   play_code_end-play_code

; ================================================================ data
t_title         FCC   "RALLY"
                FCB   0
t_two           FCC   "A GAME FOR TWO"
                FCB   0
t_press         FCC   "PRESS A BUTTON"
                FCB   0
t_player        FCC   "PLAYER"
                FCB   0
t_one           FCC   "1"
                FCB   0
t_two_digit     FCC   "2"
                FCB   0
t_wins          FCC   "WINS"
                FCB   0
l_wall          FCB   VL_DRAW,0,120,VL_DRAW,0,120,VL_END
l_bat           FCB   VL_DRAW,-2*BAT_H,0,VL_END
l_ball          FCB   VL_DRAW,0,2*BALL_R,VL_DRAW,-2*BALL_R,0,VL_DRAW,0,-2*BALL_R,VL_DRAW,2*BALL_R,0,VL_END
sfx_bat         FDB   120               ; 780 Hz, short
                FCB   0,14
                FDB   0
                FCB   0,4,1
sfx_wall        FDB   240               ; 390 Hz, shorter
                FCB   0,12
                FDB   0
                FCB   0,3,1

; ================================================================ bank 1
; The image's second 32 KiB: seen at $0000 while the bank line is low.
; Labels here are assembled at $8000 up; subtract BANK1 for the address
; the code uses.
                ORG   BANK1
                INCLUDE "samples.asm"

; ================================================================ RAM
                ORG   CART_RAM
mode            RMB   1
mtime           RMB   2                 ; frames in this mode
score1          RMB   3                 ; packed BCD, as ex_score_add keeps it
score2          RMB   3
p1y             RMB   1                 ; the bats' centres, signed units
p2y             RMB   1
bx              RMB   2                 ; the ball, 8.8 units
by              RMB   2
vx              RMB   2                 ; its speed, 8.8 units a frame
vy              RMB   2
serve_t         RMB   1                 ; frames until the serve, 0 in flight
serve_dir       RMB   1                 ; 0: the next serve goes right
hit             RMB   1                 ; where the ball met the bat
winner          RMB   1                 ; 1 or 2
p2_held         RMB   1                 ; the second controller, as ex_held ...
p2_new          RMB   1                 ; ... ex_new ...
p2_joy_y        RMB   1                 ; ... and ex_joy_y
pot_r           RMB   1
play_ram        RMB   PLAY_SIZE         ; the sample player, copied here
ram_end
