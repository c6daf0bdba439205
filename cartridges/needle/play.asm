; The flight: the ship, the walls coming down the shaft, passing and
; crashing, levels. Part of NEEDLE RUN (needle.asm).

; ================================================================ start
game_start
                LDA   #MODE_PLAY
                JSR   set_mode
                CLR   score
                CLR   score+1
                CLR   score+2
                CLR   level_bcd
                CLR   level_bcd+1
                LDA   #1
                STA   level
                STA   level_bcd+2
                LDA   #LIVES
                STA   lives
                CLR   passed
                CLR   streak
                LDA   #HOLE0
                STA   hole_size
                LDD   #SPEED0
                STD   speed
                LDD   #(GAP-30)*256     ; the first wall comes a little early
                STD   spawn_acc
                LDD   #0
                STD   px
                STD   vx
                STD   vy
                LDD   #SHIP_Y0*256      ; in sight at once, not at the far end
                STD   py
                CLR   crash_t
                LDA   #BANNER_FRAMES
                STA   banner_t
                JSR   level_text_make
                JSR   walls_clear
                JSR   ex_silence
                TST   demo
                BNE   gs_done
                LDX   #tune_game
                JMP   ex_tune
gs_done         RTS

walls_clear
                LDX   #walls
wc_loop         CLR   W_ON,X
                LEAX  WALL_SIZE,X
                CMPX  #walls+NWALL*WALL_SIZE
                BNE   wc_loop
                RTS

; ================================================================ a frame
play_frame
                TST   demo
                BEQ   pf_live
                LDA   ex_new            ; a button ends the demonstration
                ANDA  #$0F
                LBNE  title_enter
                LDD   mode_time
                CMPD  #DEMO_LEN
                LBHS  title_enter
                JSR   demo_pilot
pf_live         JSR   steer
                JSR   advance
                JSR   find_near
                JSR   draw_tunnel
                JSR   draw_walls
                TST   crash_t
                BEQ   pf_ship
                JSR   draw_debris
                DEC   crash_t
                BNE   pf_hud
                TST   lives
                LBEQ  game_over
                BRA   pf_hud
pf_ship         JSR   draw_aim
                JSR   draw_ship
pf_hud          JMP   draw_hud

; ================================================================ the ship
; steer: the joystick (or the demonstration's) pulls the ship's speed
; towards it; the ship glides, so it takes a moment to stop.
steer
                TST   crash_t
                BNE   st_done
                LDA   ex_joy_x
                TST   demo
                BEQ   st_x
                LDA   ai_x
st_x            LDX   #px
                BSR   axis
                LDA   ex_joy_y
                TST   demo
                BEQ   st_y
                LDA   ai_y
st_y            LDX   #py
                BSR   axis
st_done         RTS

; axis: X = position (8.8) followed by its speed, A = the stick (signed).
axis
                TFR   A,B
                SEX
                ASLB                    ; the speed it heads for: stick x 8
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                SUBD  2,X               ; a quarter of the way there each frame
                ASRA
                RORB
                ASRA
                RORB
                ADDD  2,X
                STD   2,X
                ADDD  ,X
                CMPD  #PLIM*256
                BLE   ax_low
                LDD   #0                ; against the side: stop there
                STD   2,X
                LDD   #PLIM*256
ax_low          CMPD  #-PLIM*256
                BGE   ax_store
                LDD   #0
                STD   2,X
                LDD   #-PLIM*256
ax_store        STD   ,X
                RTS

; demo_pilot: steer for the hole of the nearest wall, as a player would,
; a little late.
demo_pilot
                CLR   ai_x
                CLR   ai_y
                JSR   find_near
                LDA   near_z
                CMPA  #200
                BHS   dp_done
                LDU   near_wall
                LDA   W_HX,U
                LDB   px
                BSR   dp_axis
                STA   ai_x
                LDA   W_HY,U
                LDB   py
                BSR   dp_axis
                STA   ai_y
dp_done         RTS

; dp_axis: A = where to be, B = where the ship is -> A = stick, 8 per
; unit of distance, full past 15.
dp_axis         PSHS  B
                SUBA  ,S+
                BVS   dpa_over
                CMPA  #15
                BGT   dpa_right
                CMPA  #-15
                BLT   dpa_left
                ASLA
                ASLA
                ASLA
                RTS
dpa_over        BMI   dpa_right         ; the true distance has the other sign
dpa_left        LDA   #-127
                RTS
dpa_right       LDA   #127
                RTS

; find_near: near_z and near_wall = the nearest wall in flight ($FF: none).
find_near
                LDA   #$FF
                STA   near_z
                LDX   #walls
fn_loop         TST   W_ON,X
                BEQ   fn_next
                LDA   W_Z,X
                CMPA  near_z
                BHS   fn_next
                STA   near_z
                STX   near_wall
fn_next         LEAX  WALL_SIZE,X
                CMPX  #walls+NWALL*WALL_SIZE
                BNE   fn_loop
                RTS

; ================================================================ motion
; advance: the shaft and the walls come nearer by the speed; a wall that
; reaches the ship is passed or hit; a new one appears every GAP.
advance
                LDD   speed
                TST   crash_t
                BEQ   adv_ribs
                LSRA                    ; the wreck drifts on slowly
                RORB
                LSRA
                RORB
adv_ribs        JSR   advance_ribs
                TST   banner_t
                BEQ   adv_walls
                DEC   banner_t
adv_walls       LDU   #walls
adv_loop        TST   W_ON,U
                BEQ   adv_next
                LDD   W_Z,U
                SUBD  speed
                BCS   adv_arrived
                STD   W_Z,U
                LDA   mode_time+1       ; holes drift every other frame
                LSRA
                BCC   adv_next
                BSR   drift
                BRA   adv_next
adv_arrived     CLR   W_ON,U
                PSHS  U                 ; (the sound routines keep nothing)
                JSR   wall_meets_ship
                PULS  U
adv_next        LEAU  WALL_SIZE,U
                CMPU  #walls+NWALL*WALL_SIZE
                BNE   adv_loop
                TST   crash_t
                BNE   adv_done
                LDD   spawn_acc
                ADDD  speed
                CMPD  #GAP*256
                BLO   adv_keep
                SUBD  #GAP*256
                STD   spawn_acc
                JMP   spawn_wall
adv_keep        STD   spawn_acc
adv_done        RTS

; advance_ribs: D = depth a frame; the ribs of the shaft come nearer.
advance_ribs
                PSHS  D
                LDD   rib_phase
                SUBD  ,S++
                ANDA  #63               ; a rib every 64 of depth
                STD   rib_phase
                RTS

; drift: U = wall; its hole slides, turning at the side of the shaft.
drift
                LDA   #WT-6
                SUBA  W_HS,U
                STA   obj_s             ; the farthest the centre may go
                LDA   W_HX,U
                LDB   W_DX,U
                BSR   dr_axis
                STA   W_HX,U
                STB   W_DX,U
                LDA   W_HY,U
                LDB   W_DY,U
                BSR   dr_axis
                STA   W_HY,U
                STB   W_DY,U
                RTS
; dr_axis: A = centre, B = step -> both moved on, turned past obj_s
dr_axis         PSHS  B
                ADDA  ,S+
                PSHS  A
                BPL   dra_abs
                NEGA
dra_abs         CMPA  obj_s
                PULS  A                 ; (PULS leaves the flags)
                BLS   dra_ok
                NEGB                    ; back the other way
                PSHS  B
                ADDA  ,S
                ADDA  ,S+
dra_ok          RTS

; spawn_wall: a new wall far down the shaft with its hole somewhere.
spawn_wall
                LDU   #walls
sw_find         TST   W_ON,U
                BEQ   sw_found
                LEAU  WALL_SIZE,U
                CMPU  #walls+NWALL*WALL_SIZE
                BNE   sw_find
                RTS
sw_found        LDA   #1
                STA   W_ON,U
                LDD   #ZFAR*256
                STD   W_Z,U
                LDA   hole_size
                STA   W_HS,U
                LDA   #WT-6
                SUBA  hole_size
                STA   obj_s             ; the centre may lie within +-this
                BSR   sw_place
                STA   W_HX,U
                BSR   sw_place
                STA   W_HY,U
                CLR   W_DX,U
                CLR   W_DY,U
                LDA   level             ; from level 3 the holes drift sideways,
                CMPA  #3
                BLO   sw_done
                BSR   sw_dir
                STA   W_DX,U
                LDA   level             ; from level 5 up and down too
                CMPA  #5
                BLO   sw_done
                BSR   sw_dir
                STA   W_DY,U
sw_done         RTS
; sw_place: A = random in -obj_s..obj_s
sw_place        JSR   ex_random
                LDB   obj_s
                ASLB
                INCB
                MUL
                SUBA  obj_s
                RTS
; sw_dir: A = -1 or 1
sw_dir          JSR   ex_random
                LDA   #1
                LSRB
                BCC   swd_done
                NEGA
swd_done        RTS

; ================================================================ meeting
; wall_meets_ship: U = the wall now at the ship. Through the hole it
; scores (more for the middle); anything else is a crash.
wall_meets_ship
                TST   crash_t
                LBNE  wm_done
                LDA   W_HS,U
                SUBA  #SHIP_R
                STA   obj_s             ; how far off the centre still goes through
                LDA   px
                SUBA  W_HX,U
                LBVS  crash             ; more than 127 apart
                BPL   wm_xabs
                NEGA
wm_xabs         CMPA  obj_s
                LBHI  crash
                STA   dist_x
                LDA   py
                SUBA  W_HY,U
                LBVS  crash
                BPL   wm_yabs
                NEGA
wm_yabs         CMPA  obj_s
                LBHI  crash
                STA   dist_y
                JSR   five_thousands    ; before the points
                STD   fives
                LDX   #score            ; through: points by level
                LDB   level
                CMPB  #10
                BLS   wm_points
                LDB   #10
wm_points       ASLB
                LDY   #points_tab-2
                LDD   B,Y
                JSR   ex_score_add
                LDA   W_HS,U            ; through the middle quarter: a bonus,
                LSRA                    ; 50 for each such wall in a row (up
                LSRA                    ; to STREAK_MAX), a higher chime each
                CMPA  dist_x
                BLO   wm_plain
                CMPA  dist_y
                BLO   wm_plain
                LDA   streak
                CMPA  #STREAK_MAX
                BHS   wm_bonus
                INCA
                STA   streak
wm_bonus        LDX   #score
                LDD   #$0050
                JSR   ex_score_add
                LDA   streak
                STA   dist_x            ; (scratch: the bonuses left to add)
wm_more         DEC   dist_x
                BEQ   wm_chime
                LDD   #$0050
                JSR   ex_score_add
                BRA   wm_more
wm_chime        LDB   streak
                LDA   #SFX_SIZE
                MUL
                ADDD  #sfx_perfect-SFX_SIZE
                TFR   D,X
                LDA   #2
                JSR   play_sfx
                BRA   wm_count
wm_plain        CLR   streak
                LDA   #2
                LDX   #sfx_pass
                JSR   play_sfx
wm_count        BSR   five_thousands    ; another 5,000: a ship more
                CMPD  fives
                BEQ   wm_passed
                LDA   lives
                CMPA  #LIVES_MAX
                BHS   wm_passed
                INC   lives
                LDA   #0
                LDX   #sfx_ship
                JSR   play_sfx
wm_passed       INC   passed
                LDA   passed
                CMPA  #PER_LEVEL
                BLO   wm_done
                JMP   level_up
wm_done         RTS

; five_thousands: D = which 5,000 the score is in: B its ten thousands
; (BCD), A 1 in the lower half of them.
five_thousands
                LDA   score+1
                CMPA  #$50              ; C: under 5,000
                LDA   #0
                ADCA  #0
                LDB   score
                RTS

; crash: U = the wall hit. A ship is lost, the shaft is cleared, the
; wreck flies apart from where the ship was.
crash
                DEC   lives
                CLR   streak
                LDA   #CRASH_FRAMES
                STA   crash_t
                JSR   walls_clear
                LDD   #0
                STD   spawn_acc
                STD   vx
                STD   vy
                LDX   #debris
                LDY   #debris_speeds
cr_piece        LDA   py
                STA   ,X+
                LDA   px
                STA   ,X+
                LDD   ,Y++
                STD   ,X++
                CMPX  #debris+NDEBRIS*4
                BNE   cr_piece
                LDA   #1
                LDX   #sfx_crash
                JMP   play_sfx

; level_text_make: level_text = "L" and the level's digits, for the
; corner (one short text: the frame has no time for more).
level_text_make
                LDX   #level_text
                LDA   #'L
                STA   ,X+
                LDA   level_bcd+2
                LSRA
                LSRA
                LSRA
                LSRA
                BEQ   ltm_ones          ; no tens
                ADDA  #'0
                STA   ,X+
ltm_ones        LDA   level_bcd+2
                ANDA  #$0F
                ADDA  #'0
                STA   ,X+
                CLR   ,X
                RTS

; level_up: faster, smaller holes, and the banner.
level_up
                CLR   passed
                LDA   level
                CMPA  #99
                BHS   lu_same
                INCA
                STA   level
                LDA   level_bcd+2
                ADDA  #1
                DAA
                STA   level_bcd+2
lu_same         LDD   speed
                ADDD  #SPEED_STEP
                CMPD  #SPEED_MAX
                BLS   lu_speed
                LDD   #SPEED_MAX
lu_speed        STD   speed
                LDA   hole_size
                SUBA  #2
                CMPA  #HOLE_MIN
                BHS   lu_hole
                LDA   #HOLE_MIN
lu_hole         STA   hole_size
                LDA   #BANNER_FRAMES
                STA   banner_t
                BSR   level_text_make
                LDA   #0
                LDX   #sfx_level
                JMP   play_sfx
