; ORBIT: the kit's fuller example. A ship in the middle of the screen turns
; with the stick and fires with button 1 at a beacon that appears somewhere
; around it; each hit scores 100 and moves the beacon. Thirty seconds a
; game. Title, play and game over are the states of a small state machine:
; a table of routines, one called each frame.
;
; Written so that lwasm reads it as afterglow-asm does: local labels hold
; an @ (done@) and belong to their block of lines, up to the next blank
; line; no spaces inside operands; comments after ;.
;
; Build (kit/examples/orbit/CMakeLists.txt does the same):
;   afterglow-asm orbit.asm -o orbit.bin --origin 0 -I ../.. && afterglow-cart orbit.bin
                INCLUDE "afterglow.inc"

ST_TITLE        EQU   0
ST_PLAY         EQU   1
ST_OVER         EQU   2
PLAY_FRAMES     EQU   1500              ; 30 seconds
OVER_FRAMES     EQU   200               ; 4 seconds of GAME OVER
TURN_AT         EQU   40                ; the stick this far from the centre turns the ship
HIT             EQU   8                 ; a shot this close to the beacon (units) hits it
EDGE            EQU   110               ; a shot this far out is gone

                ORG   $0000
                FCC   "GLOW"            ; the header (docs/cartridge-kit.md)
                FCB   CART_FORMAT_1,EX_TABLE_VERSION
                FDB   start
                FDB   0,0               ; length, checksum: afterglow-cart
                FDB   ram_end-CART_RAM
                FDB   0
                FCC   "ORBIT"
                FCB   0

; The main loop: wait for the frame, then the state's routine.
start           JSR   ex_frame
                LDX   #states
                LDA   state
                ASLA
                JSR   [A,X]
                BRA   start
states          FDB   title,play,over   ; ST_TITLE, ST_PLAY, ST_OVER

; ---------------------------------------------------------------- title
title           LDX   #t_name           ; ORBIT, large
                LDD   #$3CD0            ; Y 60, X -48
                LDY   #SCALE_BIG
                JSR   ex_print
                LDX   #t_press
                LDD   #$B0D8            ; Y -80, X -40
                LDY   #SCALE_TEXT
                JSR   ex_print
                LDA   ex_frames+1       ; the ship turns slowly on the title
                LSRA
                LSRA
                STA   angle
                JSR   draw_ship
                LDA   ex_new
                BITA  #BUTTON_1
                BEQ   done@
                LDA   #ST_PLAY          ; button 1: a new game
                STA   state
                LDD   #PLAY_FRAMES
                STD   timer
                CLR   score
                CLR   score+1
                CLR   score+2
                CLR   shot_on
                CLR   angle
                JSR   new_beacon
                LDA   #0
                LDX   #s_start
                JSR   ex_sfx
done@           RTS

; ---------------------------------------------------------------- play
play            LDA   ex_joy_x          ; the stick turns the ship a step a frame
                CMPA  #TURN_AT
                BLT   left@
                INC   angle
left@           CMPA  #-TURN_AT
                BGT   turned@
                DEC   angle
turned@         LDA   angle
                ANDA  #63
                STA   angle
                LDA   ex_new            ; button 1 fires, one shot at a time
                BITA  #BUTTON_1
                BEQ   moved@
                TST   shot_on
                BNE   moved@
                LBSR  fire
moved@          TST   shot_on
                BEQ   timed@
                LBSR  move_shot
timed@          LDD   timer             ; the game's time runs out
                SUBD  #1
                STD   timer
                LBNE  draw@
                LDA   #ST_OVER
                STA   state
                LDA   #OVER_FRAMES
                STA   over_t
                LDA   #0
                LDX   #s_over
                JSR   ex_sfx
draw@           JSR   draw_ship
                JSR   ex_begin          ; the beacon
                LDD   beacon_y
                JSR   ex_moveto
                LDX   #beacon
                LDD   #SCALE_POS*256+$60
                JSR   ex_list
                JSR   ex_end
                TST   shot_on
                BEQ   score@
                JSR   ex_begin          ; the shot
                LDA   shot_y
                LDB   shot_x
                JSR   ex_moveto
                LDA   #BRI_FULL
                JSR   ex_bright
                JSR   ex_dot
                JSR   ex_end
score@          LDX   #score
                LDD   #$64A0            ; Y 100, X -96
                LDY   #SCALE_TEXT
                JMP   ex_score_print    ; (its RTS ends play)

; A shot from the middle along the ship's heading: 4 x (sine, cosine) in
; 256ths of a unit a frame, about 2 units.
fire            LDA   angle
                JSR   ex_sincos         ; A = sine (X), B = cosine (Y), x 127
                STB   tmp
                TFR   A,B
                SEX
                ASLB
                ROLA
                ASLB
                ROLA
                STD   shot_vx
                LDB   tmp
                SEX
                ASLB
                ROLA
                ASLB
                ROLA
                STD   shot_vy
                LDD   #0
                STD   shot_y
                STD   shot_x
                LDA   #1
                STA   shot_on
                LDX   #s_fire
                JMP   ex_sfx            ; A = 1: channel B

; The shot moves on; it is gone past the edge, and scores on the beacon.
move_shot       LDD   shot_y
                ADDD  shot_vy
                STD   shot_y
                LDD   shot_x
                ADDD  shot_vx
                STD   shot_x
                LDA   shot_y
                BSR   inside
                BCS   gone@
                LDA   shot_x
                BSR   inside
                BCS   gone@
                LDA   shot_y            ; near the beacon on both axes?
                SUBA  beacon_y
                BSR   near
                BCS   kept@
                LDA   shot_x
                SUBA  beacon_x
                BSR   near
                BCS   kept@
                LDX   #score            ; a hit: 100 points
                LDD   #$0100
                JSR   ex_score_add
                LDA   #2
                LDX   #s_hit
                JSR   ex_sfx
                BSR   new_beacon
gone@           CLR   shot_on
kept@           RTS

; Carry set when A (signed units) is past the edge.
inside          CMPA  #EDGE
                BGT   out@
                CMPA  #-EDGE
                BLT   out@
                CLRA                    ; clears carry
                RTS
out@            COMA                    ; sets carry
                RTS

; After a SUBA: carry clear when the difference is within HIT either way.
near            BVS   far@              ; the difference did not fit a byte
                BPL   plus@
                NEGA
plus@           CMPA  #HIT
                BHI   far@
                ANDCC #$FE
                RTS
far@            ORCC  #$01
                RTS

; The beacon somewhere within 64 units of the middle.
new_beacon      JSR   ex_random
                ASRA
                STA   beacon_y
                JSR   ex_random
                ASRA
                STA   beacon_x
                RTS

; ---------------------------------------------------------------- game over
over            LDX   #t_over
                LDD   #$28AC            ; Y 40, X -84
                LDY   #SCALE_BIG
                JSR   ex_print
                LDX   #score
                LDD   #$E8E8            ; Y -24, X -24
                LDY   #SCALE_BIG
                JSR   ex_score_print
                DEC   over_t
                BNE   done@
                CLR   state             ; back to the title
done@           RTS

; ---------------------------------------------------------------- shared
; The ship turned to `angle`, in the middle.
draw_ship       LDA   angle
                LDX   #ship
                LDU   #ship_buf
                JSR   ex_rotate
                JSR   ex_begin
                LDX   #ship_buf
                LDD   #SCALE_POS*256+BRI_FULL
                JSR   ex_list
                JMP   ex_end

; ---------------------------------------------------------------- data
t_name          FCC   "ORBIT"
                FCB   0
t_press         FCC   "PRESS 1"
                FCB   0
t_over          FCC   "GAME OVER"
                FCB   0
ship            FCB   VL_MOVE,10,0,VL_DRAW,-16,6,VL_DRAW,4,-6,VL_DRAW,-4,-6,VL_DRAW,16,6,VL_END
SHIP_SIZE       EQU   *-ship
beacon          FCB   VL_MOVE,0,-4,VL_DRAW,4,4,VL_DRAW,-4,4,VL_DRAW,-4,-4,VL_DRAW,4,-4,VL_END
; Effects (SFX_SIZE bytes): tone period, noise, volume, envelope period,
; envelope shape, frames, frames a volume step.
s_start         FDB   120
                FCB   0,15
                FDB   0
                FCB   0,12,1
s_fire          FDB   60
                FCB   0,12
                FDB   0
                FCB   0,6,0
s_hit           FDB   0
                FCB   8,16
                FDB   800
                FCB   0,25,0
s_over          FDB   400
                FCB   0,15
                FDB   0
                FCB   0,40,3

; ---------------------------------------------------------------- RAM
                ORG   CART_RAM
state           RMB   1                 ; ST_TITLE, ST_PLAY or ST_OVER
angle           RMB   1                 ; the ship's heading, 0-63, 0 up, clockwise
timer           RMB   2                 ; frames left in the game
over_t          RMB   1                 ; frames left of GAME OVER
score           RMB   3                 ; BCD, 6 digits
beacon_y        RMB   1                 ; the beacon, units (read as one word)
beacon_x        RMB   1
shot_on         RMB   1                 ; 1 while a shot flies
shot_y          RMB   2                 ; the shot, 8.8 units
shot_x          RMB   2
shot_vy         RMB   2                 ; its speed, 8.8 units a frame
shot_vx         RMB   2
tmp             RMB   1
ship_buf        RMB   SHIP_SIZE         ; the ship turned
ram_end
