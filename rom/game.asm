; MOONDROP, the built-in game: title, play, landings, the pictures.
; Part of the system ROM (main.asm).

; ================================================================ title
; title_enter: the title screen with its music; new scenery.
title_enter
                LDA   #MODE_TITLE
                STA   mode
                CLR   attract
                LDD   #0
                STD   title_idle
                JSR   ex_silence
                JSR   zoom_reset
                LDA   #1
                STA   level
                JSR   terrain_new
                CLR   lang              ; the title's lander, upright, flame lit
                LDA   #1
                STA   thrusting
                JSR   build_lander
                LDX   #tune_title
                JMP   ex_tune

; title_frame: buttons 1 and 4 held in the first second open the test
; screen; afterwards a button starts a game; idle, the attract mode.
title_frame
                LDA   reset_frames
                CMPA  #50
                BHI   tf_ready
                LDA   btn_held
                ANDA  #$09
                CMPA  #$09
                BNE   tf_draw
                JMP   test_enter
tf_ready        LDA   btn_new
                BEQ   tf_idle
                JMP   player_start
tf_idle         LDD   title_idle
                ADDD  #1
                STD   title_idle
                CMPD  #ATTRACT_DELAY
                BLO   tf_draw
                JMP   attract_start
tf_draw         JSR   ex_random              ; keeps the games that follow apart
                LDD   title_idle        ; the table's lines, one a frame,
                SUBD  #TABLE_FROM-HS_COUNT ; just before it shows
                BLO   tf_phase
                CMPD  #HS_COUNT
                BHS   tf_phase
                TFR   B,A
                JSR   hs_row
tf_phase        LDD   title_idle        ; the second half of the wait shows
                CMPD  #TABLE_FROM       ; the high-score table instead
                BLO   tf_scene
                BSR   draw_title_name
                JMP   draw_table
tf_scene        JSR   draw_terrain
                JSR   draw_stars
                LDA   frame_count+1     ; a lander hovers under the name,
                LSRA                    ; bobbing a unit every 16 frames;
                LSRA                    ; upright, so its turned shape
                LSRA                    ; (made in title_enter) is reused
                LSRA
                ANDA  #3
                SUBA  #11
                CLRB
                STD   ly
                STB   lx
                STB   lx+1
                JSR   draw_lander
                BSR   draw_title_name
                LDD   #BRI_TEXT<<8|SCALE_TEXT
                BSR   obj_begin
                TST   cart_bad          ; a cartridge that did not start or
                BNE   tf_notours        ; crashed: say why instead (both would
                LDA   title_idle+1      ; make the frame too long); and from
                BMI   tf_howto          ; 128 idle frames, how to play
                LDX   #str_press
                LDD   #$1ECD            ; Y 30, X -51
                JSR   text_at
                LDX   #str_high
                LDD   #$06DC            ; Y 6, X -36
                JSR   text_at
                LDD   hiscore
                LDU   #hi_cache
                JSR   num_cached
                JSR   ex_text
                BRA   tf_done
tf_howto        LDX   #str_howto_play
                LDD   #24<<8|(HOWTO_X&$FF) ; Y 24, centred
                JSR   text_at
                BRA   tf_done
tf_notours      JSR   cart_why          ; under the landscape: why not
tf_done         JMP   ex_end

; draw_title_name: MOONDROP in large letters at the top.
draw_title_name
                LDD   #BRI_FULL<<8|SCALE_BIG
                BSR   obj_begin
                LDX   #str_title
                LDD   #$46B8            ; Y 70, X -72
                JSR   print_at
                JMP   ex_end

; obj_begin: A = brightness, B = scale: an object begins at the centre.
; The brightness is loaded first, while ZERO still holds the beam; the
; executive's routines are called directly, as this is in every object
; of every frame.
obj_begin
                JSR   vg_bright         ; keeps B
                JSR   vg_begin          ; keeps B
                TFR   B,A
                JMP   vg_set_scale

; draw_table: the high-score table under the name: a heading, then
; rank, initials and score of the five best, from the text hs_row made.
draw_table
                LDD   #BRI_FULL<<8|SCALE_TEXT
                BSR   obj_begin
                LDX   #str_table
                LDD   #$2CD7            ; Y 44, X -41
                JSR   print_at
                LDA   #BRI_TEXT
                JSR   ex_bright
                LDA   #26
                STA   tmp2              ; the row's Y
                LDX   #hs_rows
dtb_row         LDA   tmp2
                LDB   #-45
                JSR   text_at           ; X past the row's 0: the next row
                LDA   tmp2
                SUBA  #14
                STA   tmp2
                CMPX  #hs_rows+HS_COUNT*12
                BNE   dtb_row
                JMP   ex_end

; hs_row: A = a place 0-4: its line of the table as text in hs_rows, the
; score right-aligned. One a frame before the table shows, as numbers
; take time to convert.
hs_row
                PSHS  A
                LDB   #12
                MUL
                LDU   #hs_rows
                LEAU  D,U               ; the row's text
                LDA   ,S
                LDB   #HS_SIZE
                MUL
                LDY   #hs_table
                LEAY  D,Y               ; the entry
                PULS  A
                ADDA  #'1
                STA   ,U
                LDA   #$20
                STA   1,U
                STA   5,U
                LDD   2,Y
                STD   2,U
                LDA   4,Y
                STA   4,U
                LDD   ,Y
                JSR   num_str           ; X = five digits
                LEAU  6,U
                LDB   #5
hr_copy         LDA   ,X+
                STA   ,U+
                DECB
                BNE   hr_copy
                CLR   ,U
                LEAU  -5,U
                LDB   #4                ; leading zeros become spaces
hr_lead         LDA   ,U
                CMPA  #'0
                BNE   hr_done
                LDA   #$20
                STA   ,U+
                DECB
                BNE   hr_lead
hr_done         RTS

; draw_stars: the dots of the sky: the first where ex_moveto puts it, the
; others a move each from there (stars, for ex_dots).
draw_stars
                LDD   #BRI_TEXT<<8|63
                JSR   obj_begin
                LDD   #$FC8C            ; Y -4, X -116
                JSR   ex_moveto
                JSR   ex_dot
                LDX   #stars
                JSR   ex_dots
                JMP   ex_end

; sfx_beep: A = loudest volume (0-15), X = tone period: a beep on
; channel B that fades a step a frame (a tick, a thud, a warning).
sfx_beep
                STA   sfx_vol
                STX   sfx_per
                RTS

; sfx_explode: the crash: noise on channel C under a long falling envelope.
sfx_explode
                LDA   #6
                LDB   #31
                STB   snd_regs+6
                JSR   psg_write
                LDA   #11
                CLRB
                JSR   psg_write
                LDA   #12
                LDB   #$30
                JSR   psg_write
                LDA   #13
                CLRB                    ; one fall, then hold at 0
                JSR   psg_write
                LDA   #100
                STA   sfx_boom
                RTS

; game_sound: MOONDROP's own sounds over the music, once a frame from
; snd_frame before the registers go out: the beep on channel B, the
; crash's noise on C, the engine's noise in play.
game_sound      LDA   sfx_vol           ; the beep on channel B
                BEQ   gs_boom
                DECA
                STA   sfx_vol
                STA   snd_regs+9
                LDD   sfx_per
                STB   snd_regs+2
                STA   snd_regs+3
gs_boom         LDA   sfx_boom
                BEQ   gs_thrust
                DECA
                STA   sfx_boom
                LDA   #$10              ; channel C follows the envelope
                STA   snd_regs+10
                LDA   #$1C              ; noise on C, tones A and B on
                STA   snd_mixer
                BRA   gs_done
gs_thrust       TST   mus_on
                BNE   gs_done
                LDA   mode              ; the engine noise belongs to play
                CMPA  #MODE_PLAY
                BNE   gs_done
                LDA   #$3C              ; tone C off, noise off
                STA   snd_mixer
                CLR   snd_regs+10
                TST   thrusting
                BEQ   gs_done
                LDA   #$1C              ; noise on C for the engine
                STA   snd_mixer
                LDA   #12
                STA   snd_regs+6
                LDA   game_time
                ANDA  #3
                ADDA  #8
                STA   snd_regs+10
gs_done         RTS

; ================================================================ game
player_start
                CLRA
                BRA   game_start
attract_start
                LDD   #ATTRACT_SEED     ; the same demonstration every time
                STD   rnd
                LDA   #1
; game_start: A = 1 for the attract mode. Score 0, three landers, level 1.
game_start
                STA   attract
                CLR   game_time         ; the demonstration's timing starts here
                LDA   #MODE_PLAY
                STA   mode
                JSR   ex_silence
                LDD   #0
                STD   score
                LDA   #3
                STA   lives
                LDA   #1
                STA   level
                LDD   #1500             ; the attract game lasts at most 30 s
                STD   attract_time
; new_level: new terrain, a fresh lander.
new_level
                JSR   terrain_new
; new_lander: high up, clear of the gauges, drifting towards the middle
; (the first lander of a game waits in the middle, still), its tank
; refilled, with the level's gravity, a jingle as it appears.
new_lander
                LDA   level             ; gravity 3 + level, at most 12;
                ADDA  #3                ; at level 1, where it is learnt, 2
                CMPA  #12
                BLS   nla_grav
                LDA   #12
nla_grav        CMPA  #4
                BNE   nla_g
                LSRA
nla_g           STA   gravity
                LDD   lives             ; lives and level: 3 and 1 is the
                CMPD  #$0301            ; game's first lander
                BNE   nla_random
                CLRA
                CLRB
                BRA   nla_set
nla_random      JSR   ex_random
                LDB   #$C0              ; on the right, drifting left ...
                TSTA
                BPL   nla_side
                LDB   #$40              ; ... or on the left, drifting right
nla_side        ANDA  #63
                ADDA  #32               ; 32-95 units from the middle
                TSTB
                BMI   nla_set
                NEGA
nla_set         STA   lx
                CLR   lx+1
                SEX
                STD   lvx
                JSR   zoom_reset        ; seen whole, not through the last one's zoom
                LDA   #LY_SPAWN
                STA   ly
                CLR   ly+1
                LDD   #0
                STD   lvy
                CLR   lang
                CLR   thrusting
                LDB   level             ; fuel: 1300 less 100 a level, 500 at least
                LDA   #100
                MUL
                PSHS  D
                LDD   #1300
                SUBD  ,S++
                BCS   nla_minfuel
                CMPD  #500
                BGE   nla_fuel
nla_minfuel     LDD   #500
nla_fuel        STD   fuel
                LDA   #GS_READY
                STA   gstate
                LDA   #75
                STA   gtimer
                JSR   build_lander      ; turned now, not in a busy frame
                LDX   #tune_ready
                JSR   ex_tune
                JMP   pick_target

; terrain_new: the landscape of the current level, the same in every
; game: the generator starts from a seed made of the level number, and
; the game's own random sequence is put back afterwards. Three flat pads,
; x2 (3-4 segments), x5 (2) and x3 (2-3) from left to right, in a line of
; 16 segments between heights -112 and -24 units; from level 3 on the
; ground between them is twice as rugged.
terrain_new
                LDD   rnd
                PSHS  D
                LDA   level             ; the seed: never 0, as the
                TFR   A,B               ; generator needs
                EORA  #$7A
                EORB  #$3C
                STD   rnd
                LDX   #padmul
                LDB   #16
tn_clr          CLR   ,X+
                DECB
                BNE   tn_clr
                LDX   #padmul
                LDA   #3
                STA   tmp3              ; the x2 pad: 3-4 segments from 1-2
                LDB   #2
                LDA   #1
                JSR   tn_pad
                LDA   #2
                STA   tmp3              ; x5: 2 from 7-8, never wider
                CLR   tmp2
                JSR   ex_random
                ANDA  #1
                ADDA  #7
                LDB   #5
                JSR   tn_pad_w
                LDA   #2
                STA   tmp3              ; x3: 2-3 from 11-12
                LDB   #3
                LDA   #11
                BSR   tn_pad
                LDA   #$1F              ; the roughness: steps of -15..16,
                LDB   level             ; from level 3 -31..31 units
                CMPB  #3
                BLO   tn_rough
                LDA   #$3F
tn_rough        STA   tmp2
                LSRA
                STA   tmp3
                JSR   ex_random
                ANDA  #31
                SUBA  #80
                LDX   #terrain
                STA   ,X
                LDY   #padmul
                LDA   #16
                STA   cnt
tn_loop         LDA   ,X
                TST   ,Y+
                BNE   tn_store          ; a pad is flat
                JSR   ex_random
                ANDA  tmp2
                SUBA  tmp3
                CMPA  #32               ; -31..31: four times a step is a
                BNE   tn_add            ; rate that fits a byte
                CLRA
tn_add          ADDA  ,X
                BVS   tn_low            ; below -128
                CMPA  #-112
                BGE   tn_hi
tn_low          LDA   #-112
tn_hi           CMPA  #-24
                BLE   tn_store
                LDA   #-24
tn_store        STA   1,X
                LEAX  1,X
                DEC   cnt
                BNE   tn_loop
                LDX   #pad_lx           ; where the labels go: under each
                CLRB                    ; pad's middle, less half a digit
tn_label        LDY   #padmul
                LDA   B,Y
                BEQ   tn_lnext
                LEAY  -1,Y
                CMPA  B,Y               ; not a pad's first segment
                BEQ   tn_lnext
                PSHS  B
                JSR   pad_middle
                SUBB  #3
                PULS  A
                STB   A,X
                TFR   A,B
tn_lnext        INCB
                CMPB  #16
                BNE   tn_label
                PULS  D
                STD   rnd
                RTS

; tn_pad: a pad of multiplier B starting at segment A or A + 1 and
; tmp3 or tmp3 + 1 segments wide. X = padmul.
tn_pad
                PSHS  A
                JSR   ex_random
                ANDA  #1
                STA   tmp2              ; one more segment, or none
                JSR   ex_random
                ANDA  #1
                ADDA  ,S+
; tn_pad_w: the same from segment A exactly, tmp3 + tmp2 segments wide.
tn_pad_w
                PSHS  A
                LDA   tmp3
                ADDA  tmp2
                STA   cnt
                PULS  A
tp_loop         STB   A,X
                INCA
                DEC   cnt
                BNE   tp_loop
                RTS

; pad_width: B = a pad's first segment. Out: A = its width in segments.
; Keeps B, X.
pad_width
                PSHS  B,X
                LDX   #padmul
                LDA   B,X
                STA   tmp2
                CLRA
pw_loop         INCA
                INCB
                CMPB  #16
                BEQ   pw_done
                PSHS  A
                LDA   B,X
                CMPA  tmp2
                PULS  A
                BEQ   pw_loop
pw_done         PULS  B,X,PC

; ground_at: A = X (units). Out: A = ground height there (units),
; B = segment 0-15. Uses tmp2, tmp3.
ground_at
                ADDA  #128              ; 0-255 across the field
                TFR   A,B
                ANDB  #15
                STB   tmp2
                LSRA
                LSRA
                LSRA
                LSRA
                STA   tmp3
                LDX   #terrain
                LEAX  A,X
                LDA   1,X
                SUBA  ,X
                LDB   tmp2
                JSR   smul
                ASRA                    ; / 16
                RORB
                ASRA
                RORB
                ASRA
                RORB
                ASRA
                RORB
                ADDB  ,X
                TFR   B,A
                LDB   tmp3
                RTS

; pad_middle: B = a pad's first segment. Out: B = the X of its middle
; (units), 16 B - 128 + 8 x its width. Uses tmp2.
pad_middle
                BSR   pad_width
                ASLA
                ASLA
                ASLA
                PSHS  A
                LDA   #16
                MUL
                ADDB  ,S+
                SUBB  #128
                RTS
; pick_target: target_x = the middle of the pad nearest the lander.
pick_target
                LDA   #$7F
                STA   tmp1              ; best distance so far
                LDX   #padmul
                LDU   #padmul-1
                CLRB
pt_loop         TST   B,X
                BEQ   pt_next
                TST   B,U               ; not a pad's first segment
                BNE   pt_next
                PSHS  B
                BSR   pad_middle
                STB   tmp0
                ASRB                    ; halves keep the distance in a byte
                LDA   lx
                ASRA
                STA   tmp2
                SUBB  tmp2
                BPL   pt_abs
                NEGB
pt_abs          CMPB  tmp1
                BHS   pt_far
                STB   tmp1
                LDA   tmp0
                STA   target_x
pt_far          PULS  B
pt_next         INCB
                CMPB  #16
                BNE   pt_loop
                RTS

; ---------------------------------------------------------------- play
play_frame
                TST   attract
                BEQ   pf_state
                LDA   btn_new           ; a button ends the demonstration
                BEQ   pf_atime
                JMP   title_enter
pf_atime        LDD   attract_time
                SUBD  #1
                STD   attract_time
                BNE   pf_state
                JMP   title_enter
pf_state        LDA   gstate
                CMPA  #GS_READY
                BEQ   st_ready
                CMPA  #GS_FLY
                BEQ   st_fly
                CMPA  #GS_LANDED
                BEQ   st_landed
                CMPA  #GS_CRASHED
                BEQ   st_crashed
                CMPA  #GS_ENTRY
                LBEQ  entry_frame
                DEC   gtimer            ; game over
                BNE   pf_draw
                JMP   hs_place
st_ready        DEC   gtimer
                BNE   pf_draw
                LDA   #GS_FLY
                STA   gstate
                JSR   ex_silence        ; the jingle is over: the engine's turn
                BRA   pf_draw
st_fly          BSR   fly_update
                BRA   pf_draw
st_landed       JSR   count_points
                DEC   gtimer
                BNE   pf_draw
                JSR   ex_silence
                TST   attract
                BEQ   sl_next
                JMP   title_enter
sl_next         INC   level
                JMP   new_level         ; a new landscape is this frame's work
st_crashed      DEC   gtimer
                BNE   pf_draw
                TST   attract
                BEQ   sc_next
                JMP   title_enter
sc_next         TST   lives
                BNE   sc_again
                LDA   #GS_OVER
                STA   gstate
                LDA   #150
                STA   gtimer
                BRA   pf_draw
sc_again        JSR   new_lander
pf_draw         JSR   zoom_update
                JSR   draw_terrain
                JSR   draw_pad_labels
                LDA   gstate
                CMPA  #GS_CRASHED
                BEQ   pf_boom
                CMPA  #GS_OVER
                BEQ   pf_hud
                JSR   draw_lander
                BRA   pf_hud
pf_boom         JSR   draw_explosion
pf_hud          JSR   draw_hud
                JMP   draw_message

; fly_update: controls, thrust, gravity, motion, walls and touchdown.
fly_update
                TST   attract
                BEQ   fu_player
                JSR   ai_control
                BRA   fu_apply
fu_player       CLR   ctl_rot
                CLR   ctl_thrust
                LDA   joy_x             ; a pot at an end (the d-pad): a step
                CMPA  #-128             ; every frame
                BEQ   fu_left
                CMPA  #127
                BEQ   fu_right
                TFR   A,B               ; in between (an analog stick): |x| / 128
                TSTB                    ; of a step a frame, none near the centre
                BPL   fu_abs
                NEGB
fu_abs          CMPB  #TURN_DEAD
                BLO   fu_r2
                ADDB  turn_acc
                STB   turn_acc
                BPL   fu_r2
                ANDB  #$7F
                STB   turn_acc
                TSTA
                BPL   fu_right
fu_left         DEC   ctl_rot
                BRA   fu_r2
fu_right        INC   ctl_rot
fu_r2           LDA   btn_held
                ANDA  #$01
                BNE   fu_th
                LDA   joy_y
                CMPA  #64
                BLT   fu_apply
fu_th           INC   ctl_thrust
fu_apply        LDA   lang
                ADDA  ctl_rot
                ANDA  #63
                STA   lang
                CLR   thrusting
                TST   ctl_thrust
                BEQ   fu_grav
                LDD   fuel
                BEQ   fu_grav
                SUBD  #3
                BCC   fu_burn
                LDD   #0
fu_burn         STD   fuel
                INC   thrusting
                LDA   lang
                JSR   sincos
                LDB   r_sin             ; thrust: 1/8 of the sine, 1/256 units
                ASRB
                ASRB
                ASRB
                SEX
                ADDD  lvx
                STD   lvx
                LDB   r_cos
                ASRB
                ASRB
                ASRB
                SEX
                ADDD  lvy
                STD   lvy
fu_grav         LDD   fuel              ; low fuel: a beep every 32 frames
                CMPD  #LOW_FUEL
                BHS   fu_g0
                LDA   game_time
                ANDA  #31
                BNE   fu_g0
                LDX   #80               ; 1,172 Hz
                LDA   #12
                JSR   sfx_beep
fu_g0           CLRA
                LDB   gravity
                PSHS  D
                LDD   lvy
                SUBD  ,S++
                STD   lvy
                LDD   lx
                ADDD  lvx
                STD   lx
                LDD   ly
                ADDD  lvy
                STD   ly
                LDA   lx                ; the walls at 119 units either side
                CMPA  #WALL_X           ; (a foot's X must stay a signed byte)
                BLE   fu_w1
                LDD   #WALL_X*256
                BRA   fu_wall
fu_w1           CMPA  #-WALL_X
                BGE   fu_w2
                LDD   #-WALL_X*256
fu_wall         STD   lx
                LDD   #0
                STD   lvx
fu_w2           LDA   ly
                CMPA  #LY_TOP
                BLE   fu_ground
                LDD   #LY_TOP*256
                STD   ly
                LDD   #0
                STD   lvy
fu_ground       LDA   lx                ; ground under each foot and the middle
                SUBA  #LANDER_HALF
                JSR   ground_at
                STA   tmp0
                STB   tmp1              ; left foot's segment
                LDA   lx
                ADDA  #LANDER_HALF
                JSR   ground_at
                STB   cnt               ; right foot's segment
                CMPA  tmp0
                BLE   fu_g1
                STA   tmp0
fu_g1           LDA   lx
                JSR   ground_at
                CMPA  tmp0
                BLE   fu_g2
                STA   tmp0
fu_g2           LDA   tmp0
                ADDA  #LANDER_FOOT
                CMPA  ly
                BGE   touchdown
                RTS

; touchdown: both feet on one pad, the heading within 2 steps of upright
; and a drift of at most 0.375 units a frame: a descent slower than 0.5
; units a frame lands, one of 0.5 up to 1 bounces (the lander leaves
; the pad upwards at half the speed it came down, with a thud); all else
; is a crash. tmp0 = ground height, tmp1/cnt = the feet's segments.
touchdown
                LDX   #padmul
                LDA   tmp1
                LDB   A,X
                LBEQ  td_crash          ; the left foot is off every pad
                LDA   cnt
                CMPB  A,X
                LBNE  td_crash          ; the feet are not on the same pad
                STB   last_mult
                LDA   lang
                ADDA  #2
                ANDA  #63
                CMPA  #4
                LBHI  td_crash
                LDD   lvx
                JSR   abs16
                CMPD  #SAFE_VX
                LBGT  td_crash
                LDD   lvy
                CMPD  #BOUNCE_VY
                LBLT  td_crash
                CMPD  #SAFE_VY
                BGE   td_land
                COMA                    ; a bounce: up at half the speed
                COMB
                ADDD  #1
                LSRA
                RORB
                STD   lvy
                LDA   tmp0              ; a unit clear, or the next frame
                ADDA  #LANDER_FOOT+1    ; would touch down again
                STA   ly
                CLR   ly+1
                LDX   #600              ; a low thud: 156 Hz
                LDA   #13
                JMP   sfx_beep
td_land         BSR   landing_points
                STD   last_points       ; the score takes them as they are counted
                LDA   tmp0              ; settle on the pad
                ADDA  #LANDER_FOOT
                STA   ly
                CLR   ly+1
                LDD   #0
                STD   lvx
                STD   lvy
                STD   shown_pts
                CLR   lang
                CLR   thrusting
                LDD   last_points       ; counted up in about 32 frames
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                ADDD  #1
                STD   count_step
                LDA   #GS_LANDED
                STA   gstate
                LDA   #150
                STA   gtimer
                RTS

; landing_points: the points of a landing at this frame's lvy, fuel and
; last_mult: (50 x level + (128 + lvy) / 2 + fuel / 16) x multiplier,
; lvy in 1/256 units a frame (-128..0: a softer landing earns up to 64),
; fuel left earning up to 81. Out: D.
landing_points
                LDD   lvy
                ADDD  #128
                LSRB
                STB   tmp2
                LDD   fuel
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                ADDB  tmp2
                ADCA  #0
                STD   r_acc
                LDA   #50
                LDB   level
                MUL
                ADDD  r_acc
                STD   r_acc
                LDD   #0
                LDB   last_mult
                STB   tmp2
                CLRB
lp_mul          ADDD  r_acc
                DEC   tmp2
                BNE   lp_mul
                RTS

; count_points: while landed, the points shown climb to last_points with a
; rising tick, and the score with them; when they get there the landing
; tune plays, and from the next frame the high score follows (its
; digits are not worked out in the same frame as the others').
count_points
                LDD   shown_pts
                CMPD  last_points
                BEQ   update_high
                ADDD  count_step
                BCS   cp_all
                CMPD  last_points
                BLO   cp_show
cp_all          LDD   last_points
cp_show         PSHS  D
                SUBD  shown_pts         ; what is added this frame
                ADDD  score
                BCC   cp_score
                LDD   #$FFFF
cp_score        STD   score
                PULS  D
                STD   shown_pts
                CMPD  last_points
                BEQ   cp_tune
                LDB   gtimer            ; a tick every other frame, its
                BITB  #1                ; period the frames left in the
                BEQ   cp_done           ; state: it rises as the count goes
                CLRA
                TFR   D,X
                LDA   #10
                JMP   sfx_beep
cp_tune         CLR   sfx_vol
                LDX   #tune_landed
                JMP   ex_tune
cp_done         RTS

td_crash        LDA   lx
                STA   crash_x
                LDA   ly
                STA   crash_y
                DEC   lives
                CLR   thrusting
                LDA   #GS_CRASHED
                STA   gstate
                LDA   #100
                STA   gtimer
                JMP   sfx_explode

; update_high: the high score for this run follows the score.
update_high
                TST   attract           ; the demonstration scores nothing
                BNE   uh_done
                LDD   score
                CMPD  hiscore
                BLS   uh_done
                STD   hiscore
uh_done         RTS

; ai_control: the attract mode's pilot. Tilts to steer towards its
; pad, thrusts to hold a descent rate that shrinks with the height.
ai_control
                CLR   ctl_rot
                CLR   ctl_thrust
                LDA   lx
                JSR   ground_at
                STA   tmp0
                LDA   ly
                SUBA  tmp0
                SUBA  #LANDER_FOOT
                STA   tmp1              ; height above the ground, 0-255
                LDB   lx
                SEX
                STD   r_acc
                LDB   target_x
                SEX
                SUBD  r_acc             ; distance to the pad
                STD   r_acc
                ASLB                    ; wanted sideways speed: 8/256 a unit
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                CMPD  #$50
                BLE   ai_v1
                LDD   #$50
ai_v1           CMPD  #-$50
                BGE   ai_v2
                LDD   #-$50
ai_v2           PSHS  D
                LDD   lvx
                SUBD  ,S++
                CLR   tmp2              ; wanted heading
                CMPD  #12
                BLE   ai_h1
                LDA   #60               ; too fast to the right: lean left
                STA   tmp2
                BRA   ai_h2
ai_h1           CMPD  #-12
                BGE   ai_h2
                LDA   #4                ; too fast to the left: lean right
                STA   tmp2
ai_h2           LDA   tmp1
                CMPA  #14
                BHS   ai_turn
                CLR   tmp2              ; upright for the touchdown
ai_turn         LDA   tmp2
                SUBA  lang
                ANDA  #63
                BEQ   ai_vert
                CMPA  #32
                BLO   ai_cw
                DEC   ctl_rot
                BRA   ai_vert
ai_cw           INC   ctl_rot
ai_vert         CLRA                    ; wanted descent: (2 x height + 16) / 256
                LDB   tmp1
                ASLB
                ROLA
                ADDD  #16
                CMPD  #200
                BLS   ai_v3
                LDD   #200
ai_v3           PSHS  D
                LDD   r_acc             ; far from the pad and low: climb
                JSR   abs16
                CMPD  #3
                BLS   ai_v4
                LDA   tmp1
                CMPA  #30
                BHS   ai_v4
                LDD   #-16
                STD   ,S
ai_v4           LDD   #0
                SUBD  ,S++
                STD   r_acc
                LDD   lvy
                CMPD  r_acc
                BGE   ai_lean
                INC   ctl_thrust
                RTS
ai_lean         LDA   lang              ; leaning high up: push now and then
                BEQ   ai_done
                LDA   tmp1
                CMPA  #30
                BLO   ai_done
                LDA   game_time
                ANDA  #1
                STA   ctl_thrust
ai_done         RTS

; ---------------------------------------------------------------- drawing the game
; draw_terrain: the ground from X = -128 to +128 units; pads brighter.
; Zoomed, the same line seen through zoom_rel (draw_terrain_zoomed).
draw_terrain
                LDA   zoom
                CMPA  #ZOOM_ONE
                LBNE  draw_terrain_zoomed
                LDD   #$807F            ; the whole field is in view
                STD   zt_l
                LDD   #BRI_GROUND<<8|SCALE_TERRAIN
                JSR   obj_begin
                LDA   terrain
                LDB   #-128
                JSR   ex_moveto
                LDX   #terrain
                LDY   #padmul
                LDA   #16
                STA   cnt
dt_loop         TST   ,Y
                BEQ   dt_rough
                LDA   #BRI_FULL
                JSR   ex_bright
dt_rough        LDA   1,X
                SUBA  ,X
                ASLA                    ; 4 x 32 cycles = 128 beam units a unit
                ASLA
                LDB   #64
                JSR   ex_draw
                TST   ,Y+
                BEQ   dt_next
                LDA   #BRI_GROUND
                JSR   ex_bright
dt_next         LEAX  1,X
                DEC   cnt
                BNE   dt_loop
                JMP   ex_end

; draw_pad_labels: each pad's multiplier under its middle, where the view
; (zoomed or not) puts it; a label the zoomed view cuts off is left out.
draw_pad_labels
                TST   zoom_move         ; hidden while the view changes scale
                BEQ   dp_show
                RTS
dp_show         LDA   #SCALE_TEXT
                JSR   ex_scale
                LDA   #BRI_TEXT
                JSR   ex_bright
                CLRB
dp_loop         LDX   #padmul
                LDA   B,X
                BEQ   dp_next
                LEAX  -1,X
                TST   B,X               ; one label a pad, at its first segment
                BNE   dp_next
                PSHS  B
                ADDA  #$30
                STA   text_buf
                CLR   text_buf+1
                LDX   #pad_lx
                LDB   B,X
                CMPB  zt_l
                BLT   dp_skip
                LDA   zt_r
                SUBA  #4
                PSHS  A
                CMPB  ,S+
                BGT   dp_skip
                TFR   B,A
                LDB   lx
                JSR   zoom_rel
                STB   tmp3              ; screen X
                LDB   ,S
                LDX   #terrain
                LDA   B,X
                SUBA  #12               ; under the pad
                LDB   ly
                JSR   zoom_rel
                JSR   clamp8
                CMPB  #-127             ; held at the bottom: out of view
                BEQ   dp_skip
                TFR   B,A
                LDB   tmp3
                LDX   #text_buf
                JSR   text_at
dp_skip         PULS  B
dp_next         INCB
                CMPB  #16
                BNE   dp_loop
                JMP   ex_end

; build_lander: the lander shape turned to lang, as a relative vector
; list in lander_buf, with the flame while thrusting.
build_lander
                LDA   lang              ; the body is only turned again when
                ORA   #$40              ; the heading has changed
                CMPA  bl_angle
                BEQ   bl_cached
                STA   bl_angle
                LDA   lang
                JSR   rot_tables
                CLR   r_py
                CLR   r_px
                LDY   #lander_buf
                LDX   #lander_shape
                BSR   bl_shape
                STY   bl_tail
                LDD   r_py
                STD   bl_pos
                BRA   bl_body
bl_cached       LDY   bl_tail
                LDD   bl_pos
                STD   r_py
bl_body         TST   thrusting
                BEQ   bl_end
                LDX   #flame_short
                LDA   game_time
                ANDA  #2
                BEQ   bl_flame
                LDX   #flame_long
bl_flame        BSR   bl_shape
bl_end          LDA   #1
                STA   ,Y
                RTS
bl_shape        LDA   ,X+
                CMPA  #1
                BEQ   bl_done
                STA   ,Y+
                LDA   ,X+
                STA   r_y
                LDA   ,X+
                STA   r_x
                JSR   rot_point
                STA   r_ny
                STB   r_nx
                SUBA  r_py
                STA   ,Y+
                LDA   r_nx
                SUBA  r_px
                STA   ,Y+
                LDA   r_ny
                STA   r_py
                LDA   r_nx
                STA   r_px
                BRA   bl_shape
bl_done         RTS

draw_lander
                JSR   build_lander
                LDA   #BRI_FULL
                LDB   zoom_ls
                JSR   obj_begin
                LDA   ly
                LDB   lx
                JSR   ex_moveto
                LDX   #lander_buf
                JSR   ex_shape
                JMP   ex_end

; draw_explosion: eight pieces flying out from the crash for 1.2 s.
draw_explosion
                LDA   #100
                SUBA  gtimer
                CMPA  #60
                BHI   dx_done
                STA   tmp0
                LDA   #BRI_FULL         ; (each piece sets its scales)
                JSR   obj_begin
                LDA   crash_y
                LDB   crash_x
                JSR   ex_moveto
                LDX   #debris
                LDA   #8
                STA   cnt
dx_loop         LDA   tmp0
                JSR   ex_scale
                LDD   ,X
                JSR   ex_move
                LDA   #3
                JSR   ex_scale
                LDD   ,X
                JSR   ex_draw
                LDA   tmp0
                ADDA  #4
                JSR   ex_scale
                LDD   ,X++
                NEGA
                NEGB
                JSR   ex_move
                DEC   cnt
                BNE   dx_loop
                JMP   ex_end
dx_done         RTS

; draw_hud: score and high score; fuel gauge; a mark for each lander left.
draw_hud
                LDD   #BRI_TEXT<<8|SCALE_TEXT
                JSR   obj_begin
                LDD   score
                LDU   #score_cache
                JSR   num_cached
                LDD   #$7686            ; Y 118, X -122
                JSR   print_at
                LDX   #str_hi
                LDD   #$7634            ; Y 118, X 52
                JSR   text_at
                LDD   hiscore
                LDU   #hi_cache
                JSR   num_cached
                JSR   ex_text
                LDX   #str_fuel
                LDD   #$6A86            ; Y 106, X -122
                JSR   text_at
                LDA   #SCALE_POS        ; the gauge: 1 unit per 16 fuel
                JSR   ex_scale
                LDD   fuel              ; low, it blinks: off 8 frames in 16
                CMPD  #LOW_FUEL
                BHS   dh_gauge
                LDA   game_time
                ANDA  #8
                BNE   dh_lives
dh_gauge        LDD   fuel
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                TSTB
                BEQ   dh_lives
                CLRA
                JSR   ex_draw
dh_lives        LDA   #SCALE_TEXT
                JSR   ex_scale
                LDX   #str_empty
                LDD   #$6A5A            ; Y 106, X 90
                JSR   text_at
                LDA   lives
                BEQ   dh_done
                STA   cnt
dh_mark         LDA   #60               ; a small upright bar per lander
                CLRB
                JSR   ex_draw
                LDA   #-60
                LDB   #40
                JSR   ex_move
                DEC   cnt
                BNE   dh_mark
dh_done         JMP   ex_end

; draw_message: the line in the middle of the screen for each state.
draw_message
                LDD   #BRI_FULL<<8|SCALE_TEXT
                JSR   obj_begin
                TST   attract
                BEQ   dm_state
                LDX   #str_demo
                LDD   #$3CF2            ; Y 60, X -14
                JSR   text_at
dm_state        LDA   gstate
                BNE   dm_1              ; GS_READY
                LDX   #str_level
                LDD   #$28E2            ; Y 40, X -30
                JSR   text_at
                CLRA
                LDB   level
                BRA   dm_number
dm_1            CMPA  #GS_LANDED
                BNE   dm_2
                LDX   #str_landed
                LDD   #$28D4            ; Y 40, X -44
                JSR   text_at
                LDD   shown_pts
dm_number       LDU   #pts_cache
                JSR   num_cached
                JSR   ex_text
                BRA   dm_done
dm_2            LDX   #str_crashed
                LDB   #-25
                CMPA  #GS_CRASHED
                BEQ   dm_line
                LDX   #str_over
                LDB   #-33
                CMPA  #GS_OVER
                BNE   dm_done
dm_line         LDA   #40
                JSR   text_at
dm_done         JMP   ex_end
