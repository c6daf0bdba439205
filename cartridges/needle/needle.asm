; ======================================================================
; NEEDLE RUN: fly down a square shaft and thread the ship through the
; hole in every wall that comes at you. A cartridge for the open system
; ROM, written against its routine table (afterglow.inc) alone.
;
; needle.asm: the header, the RAM, the main loop and the title, game
; over and high-score modes. play.asm is the flight and the walls,
; draw.asm the perspective drawing, data.asm the shapes, texts and
; sounds, proj.asm the perspective table.
; ======================================================================

                INCLUDE "afterglow.inc"
                SETDP $D0

; ---------------------------------------------------------------- rules
WT              EQU   120       ; the shaft's half width, world units
PLIM            EQU   108       ; how far the ship may go from the axis
SHIP_R          EQU   5         ; the ship's half size when it meets a wall
SHIP_SCALE      EQU   95        ; the ship drawn 3/4 unit a rate: 21 units wide
SHIP_Y0         EQU   -48       ; where the ship starts, below the shaft's far end
ZFAR            EQU   230       ; depth where walls appear: past 2 x GAP, so two at most
GAP             EQU   120       ; depth between two walls
NWALL           EQU   2         ; walls in flight at most
SPEED0          EQU   $0140     ; depth a frame at the start (8.8)
SPEED_STEP      EQU   $0020     ; added each level
SPEED_MAX       EQU   $0380
HOLE0           EQU   40        ; the hole's half size at the start
HOLE_MIN        EQU   20
PER_LEVEL       EQU   8         ; walls a level
LIVES           EQU   3
STREAK_MAX      EQU   4         ; middle passes in a row that raise the bonus
LIVES_MAX       EQU   4         ; a ship more each 5,000 points, up to this
CRASH_FRAMES    EQU   90        ; the wreck flies apart this long
BANNER_FRAMES   EQU   100       ; "LEVEL n" shows this long
DEMO_WAIT       EQU   600       ; frames on the title before the demonstration
DEMO_LEN        EQU   1500      ; the demonstration's longest run
OVER_FRAMES     EQU   150       ; "GAME OVER" shows this long
ENTRY_LIMIT     EQU   1500      ; initials are taken as they stand after this
HS_N            EQU   5         ; rows of the high-score table
HS_SIZE         EQU   6         ; 3 initials, 3 BCD bytes of score
NDEBRIS         EQU   12
LISTS_SIZE      EQU   list_templates_end-list_templates
RIBS_NEAR       EQU   72        ; a wall nearer than this: no ribs (for the time)
SHIP_BYTES      EQU   3*7+1     ; ship_list's length

MODE_TITLE      EQU   0
MODE_PLAY       EQU   1
MODE_OVER       EQU   2
MODE_ENTRY      EQU   3

; a wall in flight
W_ON            EQU   0         ; non-zero while it flies
W_Z             EQU   1         ; word: depth (8.8), 0 = at the ship
W_HX            EQU   3         ; the hole's centre, world units, signed
W_HY            EQU   4
W_DX            EQU   5         ; its drift each other frame: -1, 0, 1
W_DY            EQU   6
W_HS            EQU   7         ; the hole's half size
WALL_SIZE       EQU   8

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
                FCC   "NEEDLE RUN"
                FCB   0

; ================================================================ main
start
                JSR   lists_init
                JSR   bank_ship
                JSR   hs_reset
                JSR   title_enter
main_loop
                JSR   ex_frame
                LDX   mode_time
                LEAX  1,X
                STX   mode_time
                LDA   mode
                ASLA
                LDX   #mode_tab
                JSR   [A,X]
                BRA   main_loop

mode_tab        FDB   title_frame,play_frame,over_frame,entry_frame

; set_mode: A = the mode; its clock starts from 0.
set_mode
                STA   mode
                CLR   mode_time
                CLR   mode_time+1
                RTS

; play_sfx: A = channel, X = effect; the demonstration plays silently.
play_sfx
                TST   demo
                BNE   psfx_done
                JMP   ex_sfx
psfx_done       RTS

; print, print_score: ex_print and ex_score_print at full brightness, and
; the text's object ended, so that the next object starts from the centre.
print
                BSR   print_bright
                JSR   ex_print
                JMP   ex_end
print_score
                BSR   print_bright
                JSR   ex_score_print
                JMP   ex_end
print_bright
                PSHS  A
                LDA   #BRI_FULL
                JSR   ex_bright
                PULS  A,PC

; ================================================================ title
title_enter
                LDA   #MODE_TITLE
                JSR   set_mode
                CLR   demo
                JSR   ex_silence
                LDX   #tune_title
                JMP   ex_tune

; title_scores: the title, opening on the high-score page.
title_scores
                BSR   title_enter
                LDD   #$0100
                STD   mode_time
                RTS

title_frame
                LDA   mode_time
                ANDA  #1                ; a page each 256 frames
                BNE   tf_scores
                LDD   #$0100            ; the shaft drifts by slowly
                JSR   advance_ribs
                JSR   draw_tunnel
                LDX   #txt_title
                LDD   #$3AA1            ; Y 58, X -95
                LDY   #SCALE_BIG
                JSR   print
                LDX   #txt_press        ; the call and the rule take turns
                LDD   #$C8CC            ; Y -56, X -52
                LDA   mode_time+1
                ANDA  #$40
                BEQ   tf_line
                LDX   #txt_rule1
                LDD   #$C8B2            ; Y -56, X -78
tf_line         LDY   #SCALE_TEXT
                JSR   print
                BRA   tf_input
tf_scores       JSR   draw_scores
tf_input        LDA   ex_new
                ANDA  #$0F
                BEQ   tf_idle
                CLR   demo
                JMP   game_start
tf_idle         LDD   mode_time
                CMPD  #DEMO_WAIT
                BLO   tf_done
                LDA   #1
                STA   demo
                JMP   game_start
tf_done         RTS

; draw_scores: the high-score table, initials and score a row.
draw_scores
                LDX   #txt_scores
                LDD   #$28F1            ; Y 40, X -15
                LDY   #SCALE_TEXT
                JSR   print
                LDU   #hs_table
                CLR   row_text+3
                LDA   #16               ; first row at Y 16
                STA   row_y
ds_row          LDD   ,U                ; the initials
                STD   row_text
                LDA   2,U
                STA   row_text+2
                LDX   #row_text
                LDA   row_y
                LDB   #-44
                LDY   #SCALE_TEXT
                JSR   print
                LEAX  3,U
                LDA   row_y
                LDB   #-4
                LDY   #SCALE_TEXT
                JSR   print_score
                LDA   row_y
                SUBA  #14
                STA   row_y
                LEAU  HS_SIZE,U
                CMPU  #hs_table+HS_N*HS_SIZE
                BNE   ds_row
                RTS

; hs_reset: the table as the cartridge comes, from hs_default.
hs_reset
                LDX   #hs_default
                LDU   #hs_table
hr_copy         LDA   ,X+
                STA   ,U+
                CMPU  #hs_table+HS_N*HS_SIZE
                BNE   hr_copy
                RTS

; ================================================================ game over
game_over
                TST   demo
                LBNE  title_enter
                LDA   #MODE_OVER
                JSR   set_mode
                JSR   ex_silence
                LDX   #tune_over
                JMP   ex_tune

over_frame
                JSR   draw_tunnel
                LDX   #txt_over
                LDD   #$0AAA            ; Y 10, X -86
                LDY   #SCALE_BIG
                JSR   print
                LDX   #score
                LDD   #$E8D8            ; Y -24, X -40
                LDY   #12
                JSR   print_score
                LDD   mode_time
                CMPD  #OVER_FRAMES
                BLO   of_done
                JSR   hs_rank
                CMPA  #HS_N
                LBHS  title_scores
                JMP   entry_enter
of_done         RTS

; hs_rank: A = the row the score would take (HS_N = none: not high enough).
hs_rank
                LDU   #hs_table+3
                CLRA
hk_row          LDB   score             ; BCD bytes compare as unsigned
                CMPB  ,U
                BHI   hk_done
                BLO   hk_next
                LDB   score+1
                CMPB  1,U
                BHI   hk_done
                BLO   hk_next
                LDB   score+2
                CMPB  2,U
                BHI   hk_done
hk_next         LEAU  HS_SIZE,U
                INCA
                CMPA  #HS_N
                BNE   hk_row
hk_done         RTS

; ================================================================ initials
; entry_enter: the rows from A on move down one, the score goes into row
; A with the initials "A  ", and the player picks the letters.
entry_enter
                STA   entry_row
                LDB   #HS_SIZE
                MUL
                ADDD  #hs_table
                STD   entry_ptr
                LDX   entry_ptr         ; rows below it move down a row,
                LEAX  HS_SIZE,X         ; the last byte first
                PSHS  X
                LDU   #hs_table+HS_N*HS_SIZE-1
ee_shift        CMPU  ,S
                BLO   ee_shifted
                LDA   -HS_SIZE,U
                STA   ,U
                LEAU  -1,U
                BRA   ee_shift
ee_shifted      LEAS  2,S
ee_place        LDU   entry_ptr
                LDD   #$4141            ; "AA"
                STD   ,U
                STA   2,U
                LDD   score
                STD   3,U
                LDA   score+2
                STA   5,U
                CLR   entry_pos
                CLR   entry_rep
                LDA   #MODE_ENTRY
                JSR   set_mode
                JSR   ex_silence
                LDX   #tune_entry
                JMP   ex_tune

entry_frame
                LDX   #txt_new_hs
                LDD   #$3EB0            ; Y 62, X -80
                LDY   #SCALE_TEXT
                JSR   print
                LDX   #txt_initials
                LDD   #$2EA4            ; Y 46, X -92
                LDY   #SCALE_TEXT
                JSR   print
                LDX   #score
                LDD   #$C4D8            ; Y -60, X -40
                LDY   #SCALE_TEXT
                JSR   print_score
                ; the three letters, large, and a bar under the one being set
                LDU   entry_ptr
                LDD   ,U
                STD   row_text
                LDA   2,U
                STA   row_text+2
                CLR   row_text+3
                LDX   #row_text
                LDD   #$F6D3            ; Y -10, X -45
                LDY   #SCALE_BIG+11
                JSR   print
                JSR   ex_begin
                LDA   entry_pos         ; the bar: X = -45 + 30 x position
                LDB   #30
                MUL
                ADDB  #-45
                LDA   #-18
                JSR   ex_moveto
                LDX   #bar_list
                LDA   #127
                LDB   #BRI_FULL
                JSR   ex_list
                JSR   ex_end
                ; the joystick up and down turns the letter, held it repeats
                LDU   entry_ptr
                LDA   entry_pos
                LEAU  A,U
                LDA   ex_joy_y
                CMPA  #64
                BGT   en_up
                CMPA  #-64
                BLT   en_down
                CLR   entry_rep
                BRA   en_buttons
en_up           LDB   #1
                BRA   en_turn
en_down         LDB   #-1
en_turn         LDA   entry_rep
                BEQ   en_step
                DECA
                STA   entry_rep
                BRA   en_buttons
en_step         LDA   #10
                STA   entry_rep
                ADDB  ,U
                CMPB  #'A
                BHS   en_low_ok
                LDB   #'Z
en_low_ok       CMPB  #'Z
                BLS   en_high_ok
                LDB   #'A
en_high_ok      STB   ,U
                LDA   #2
                LDX   #sfx_tick
                JSR   play_sfx
en_buttons      LDD   mode_time
                CMPD  #ENTRY_LIMIT
                BHS   en_finish
                LDA   ex_new
                BITA  #BUTTON_2         ; button 2 goes back a letter
                BEQ   en_next
                LDA   entry_pos
                BEQ   en_done
                DEC   entry_pos
                RTS
en_next         BITA  #BUTTON_1|BUTTON_3|BUTTON_4
                BEQ   en_done
                LDA   #2
                LDX   #sfx_pass
                JSR   play_sfx
                LDA   entry_pos
                INCA
                STA   entry_pos
                CMPA  #3
                BLO   en_done
en_finish       JMP   title_scores
en_done         RTS

                INCLUDE "play.asm"
                INCLUDE "draw.asm"
                INCLUDE "data.asm"
                INCLUDE "proj.asm"

; ================================================================ RAM
                ORG   CART_RAM
mode            RMB   1
mode_time       RMB   2         ; frames in this mode
demo            RMB   1         ; non-zero while the demonstration plays
score           RMB   3         ; packed BCD, six digits
level_bcd       RMB   3         ; the level as a score, for printing
level_text      RMB   4         ; "L" and the level's digits, for the corner
lives           RMB   1
level           RMB   1         ; from 1
passed          RMB   1         ; walls passed this level
streak          RMB   1         ; walls passed through the middle in a row
hole_size       RMB   1
speed           RMB   2         ; depth a frame (8.8)
spawn_acc       RMB   2         ; depth flown since the last wall (8.8)
rib_phase       RMB   2         ; depth of the nearest rib of the shaft (8.8)
px              RMB   2         ; the ship: X (8.8 world units) ...
vx              RMB   2         ; ... and its speed
py              RMB   2
vy              RMB   2
crash_t         RMB   1         ; frames left of the wreck, 0 = flying
banner_t        RMB   1         ; frames left of "LEVEL n"
fives           RMB   2         ; the score's five thousands before a wall's points
ai_x            RMB   1         ; the demonstration's joystick
ai_y            RMB   1
walls           RMB   NWALL*WALL_SIZE
debris          RMB   NDEBRIS*4 ; Y, X, Y speed, X speed
; drawing
proj_f          RMB   1         ; the current depth's scale (256ths)
tier            RMB   1         ; 0-3: the ramp of the current object
tier_scale      RMB   1
obj_s           RMB   1         ; the current square's half size, units
bright          RMB   1
near_z          RMB   1         ; the nearest wall's depth, $FF = none
near_wall       RMB   2
w_c             RMB   1         ; a wall in ramp units: the frame's half size,
w_h             RMB   1         ; the hole's half size ...
w_t             RMB   1         ; ... and its top, bottom, left and right
w_b             RMB   1
w_l             RMB   1
w_r             RMB   1
dist_y          RMB   1         ; the ship's distance from a hole's centre
dist_x          RMB   1
vlbuf           RMB   3*4+1     ; a rib
hole_list       RMB   2         ; the wall's second list
plate_far       RMB   34        ; the wall's lists (list_templates)
hole_far        RMB   16
plate_near      RMB   13
hole_near       RMB   16
ship_banked     RMB   9*SHIP_BYTES
; the table and its editing
hs_table        RMB   HS_N*HS_SIZE
row_text        RMB   8
row_y           RMB   1
entry_row       RMB   1
entry_ptr       RMB   2
entry_pos       RMB   1
entry_rep       RMB   1
ram_end
