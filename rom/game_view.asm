; MOONDROP's zoomed view and high-score table: the game's code that
; lives after the data (main.asm lays the image out).

; ---------------------------------------------------------------- zoom
; Near the ground the view closes in on the lander: every point P of the
; landscape and the lander is drawn at L + (P - L) x zoom / 32, L the
; lander's position, so the lander stays where it is and the ground
; around it grows. The world itself (ground_at, touchdown) is untouched:
; the picture is that world scaled, so a foot that looks on the pad is.

; zoom_reset: the view as it is.
zoom_reset
                LDD   #ZOOM_ONE*256+SCALE_LANDER
                STD   zoom
                LDD   #$807F
                STD   zt_l
                RTS

; zoom_update: once a play frame. The wanted scale is twice while the
; lander's middle is less than ZOOM_NEAR units over the ground under it,
; less near the walls (the turned lander reaches 0.3 x zoom units from its
; middle and must stay on the screen), as it is otherwise; the scale moves
; 2/32 a frame towards it. The lander's ramp follows: 12 x zoom / 32.
zoom_update
                LDA   lx
                JSR   ground_at
                STA   tmp0
                LDA   ly
                SUBA  tmp0              ; the middle's height over the ground
                BVS   zu_far            ; more than 127 units
                CMPA  #ZOOM_NEAR
                BGE   zu_far
                LDB   #ZOOM_MAX
                LDA   lx
                BPL   zu_abs
                NEGA
zu_abs          NEGA
                ADDA  #128              ; room to the nearer wall, 9-128
                CMPA  #ZOOM_MAX/3+1
                BHS   zu_set
                LDB   #3
                MUL
                CMPB  #ZOOM_ONE
                BHS   zu_set
zu_far          LDB   #ZOOM_ONE
zu_set          ANDB  #$FE              ; even: a terrain step is zoom / 2
                STB   tmp0              ; wanted
                LDA   zoom
                CMPA  tmp0
                BEQ   zu_ls
                BHI   zu_out
                ADDA  #2
                CMPA  tmp0
                BLS   zu_store
                LDA   tmp0
                BRA   zu_store
zu_out          SUBA  #2
                CMPA  tmp0
                BHS   zu_store
                LDA   tmp0
zu_store        STA   zoom
                LDB   #1
                STB   zoom_move
                BRA   zu_scale
zu_ls           CLR   zoom_move
zu_scale        LDB   #12
                MUL
                ASLB                    ; D x 8 / 256 = D / 32
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                DECA
                STA   zoom_ls
                RTS

; zoom_rel: A = a coordinate (units), B = the lander's on the same axis.
; Out: D = L + (A - L) x zoom / 32, rounded, 16 bits. Keeps X, Y.
zoom_rel
                PSHS  A
                SEX
                STD   zr_l
                PULS  B
                SEX
                SUBD  zr_l              ; -255..255
                BPL   zr_pos
                COMA
                COMB
                ADDD  #1
                BSR   zr_scale
                COMA
                COMB
                ADDD  #1
                ADDD  zr_l
                RTS
zr_pos          BSR   zr_scale
                ADDD  zr_l
                RTS
zr_scale        LDA   zoom              ; B = distance 0-255: D = B x zoom / 32
                MUL
                ADDD  #16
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
                RTS


; draw_terrain_zoomed: the part of the line in view. The view's edges
; (screen X -120 and 120) are taken back into the world with 4096 / zoom
; from zoom_recip. Between the terrain points inside them the line is
; drawn as draw_terrain draws it, X rate 64 and Y rate 4 x the step, with
; ramps of zoom cycles instead of 32: the same strokes scaled by zoom / 32,
; exact to the beam unit. Strokes from the left edge's ground to the first
; point and from the last to the right edge's are worked out with zoom_rel.
; A stroke with an end below screen Y -150 (off the bottom) is a move.
draw_terrain_zoomed
                LDX   #zoom_recip-ZOOM_ONE/2
                LDB   zoom              ; even
                LSRB
                LDB   B,X
                STB   tmp1              ; 128 x 32 / zoom
                LDA   lx
                ADDA  #-ZT_LEFT         ; 120 + lx: 1-239
                MUL
                ASLB
                ROLA                    ; / 128
                NEGA
                ADDA  lx
                STA   zt_l
                LDA   #ZT_RIGHT
                SUBA  lx
                LDB   tmp1
                MUL
                ASLB
                ROLA
                ADDA  lx
                STA   zt_r
                LDA   zt_l              ; the first terrain point right of
                ADDA  #128              ; the left edge ...
                LSRA
                LSRA
                LSRA
                LSRA
                INCA
                STA   zt_i0
                LDA   zt_r              ; ... and the last left of the right
                ADDA  #127
                LSRA
                LSRA
                LSRA
                LSRA
                STA   zt_i1
                LDA   zt_i0             ; the first point on the screen
                JSR   zt_vertex
                STD   zt_y0
                LDA   zt_i0
                JSR   pt_x
                LDB   lx
                JSR   zoom_rel
                STB   zt_x
                JSR   ex_begin
                LDA   #BRI_GROUND
                STA   tmp2              ; brightness in force
                JSR   ex_bright
                LDA   zt_l              ; the left edge's ground
                JSR   ground_at
                PSHS  B                 ; its segment
                LDB   ly
                JSR   zoom_rel
                STD   zt_y              ; its screen Y
                LDA   zt_l
                LDB   lx
                JSR   zoom_rel
                STB   tmp3              ; its screen X
                PULS  B
                JSR   zt_bright
                LDD   zt_y              ; from there to the first point, when
                CMPD  #-127             ; both are on the screen and near
                BLT   zz_nol            ; enough for two ramps
                CMPD  #127
                BGT   zz_nol
                LDD   zt_y0
                CMPD  #-150
                BLT   zz_nol
                SUBD  zt_y
                CMPD  #254
                BGT   zz_nol
                CMPD  #-254
                BLT   zz_nol
                PSHS  D
                LDA   zt_y+1
                LDB   tmp3
                JSR   ex_moveto
                LDB   zt_x
                SUBB  tmp3
                STB   tmp1
                PULS  D
                JSR   zt_line
                BRA   zz_mid
zz_nol          LDD   zt_y0             ; or straight to the first point
                JSR   zt_moveto
zz_mid          LDD   zt_y0             ; Y in 32nds of a unit from here on
                ASLB
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                STD   zt_y
                LDA   zoom
                DECA
                STA   <VIA_T1CL         ; ramps of zoom cycles
                LDB   zt_i0
                LDX   #terrain
                ABX
                STX   r_acc
                LDA   zt_i1
                SUBA  zt_i0
                LBEQ  zz_right
                STA   cnt
                STA   tmp3
                STA   tmp0              ; the lowest point between
                LDA   ,X+
zz_min          CMPA  ,X
                BLE   zz_m1
                LDA   ,X
zz_m1           LEAX  1,X
                DEC   tmp0
                BNE   zz_min
                LDB   ly
                JSR   zoom_rel
                LDX   r_acc
                CMPD  #-150
                BLT   zz_loop           ; some of it goes off the bottom
                LDY   #padmul           ; all on the screen: every stroke lit
                LDB   zt_i0
                LEAY  B,Y
zf_loop         LDA   #BRI_GROUND
                TST   ,Y+
                BEQ   zf_b
                LDA   #BRI_FULL
zf_b            CMPA  tmp2
                BEQ   zf_s
                STA   tmp2
                JSR   ex_bright
zf_s            LDA   1,X
                SUBA  ,X+
                ASLA
                ASLA
                LDB   #64
                JSR   ex_draw
                DEC   cnt
                BNE   zf_loop
                LDA   ,X                ; the beam is at the last point:
                LDX   r_acc             ; the whole rise x zoom / 32 on
                SUBA  ,X
                LDB   zoom
                JSR   smul
                ADDD  zt_y
                STD   zt_y
                LDA   zoom
                LSRA
                LDB   tmp3
                MUL
                ADDB  zt_x
                STB   zt_x
                BRA   zz_right
zz_loop         LDB   zt_i1             ; the segment's brightness
                SUBB  cnt               ; its index: i1 - strokes left
                JSR   zt_bright
                LDA   1,X
                SUBA  ,X+               ; the step
                STA   tmp1
                LDB   zoom
                JSR   smul
                ADDD  zt_y
                PSHS  D                 ; Y after the stroke
                CMPD  #-150*32
                BLT   zz_dark
                LDD   zt_y
                CMPD  #-150*32
                BLT   zz_dark
                LDA   tmp1
                ASLA
                ASLA
                LDB   #64
                JSR   ex_draw
                BRA   zz_next
zz_dark         LDA   tmp1
                ASLA
                ASLA
                LDB   #64
                JSR   ex_move
zz_next         PULS  D
                STD   zt_y
                LDA   zoom
                LSRA
                ADDA  zt_x
                STA   zt_x
                DEC   cnt
                BNE   zz_loop
zz_right        LDB   zt_i1             ; the last point to the right edge
                BSR   zt_bright
                LDD   zt_y
                ADDD  #16
                ASRA
                RORB
                ASRA
                RORB
                ASRA
                RORB
                ASRA
                RORB
                ASRA
                RORB
                STD   zt_y0             ; where the beam is, in units
                CMPD  #-150
                BLT   zz_done
                LDA   zt_r
                JSR   ground_at
                LDB   ly
                JSR   zoom_rel
                CMPD  #-150
                BLT   zz_done
                SUBD  zt_y0
                CMPD  #254
                BGT   zz_done
                CMPD  #-254
                BLT   zz_done
                PSHS  D
                LDA   zt_r
                LDB   lx
                JSR   zoom_rel
                SUBB  zt_x
                STB   tmp1
                PULS  D
                BSR   zt_line
zz_done         JMP   ex_end

; zt_vertex: A = a terrain point. Out: D = its screen Y (16 bits).
zt_vertex
                LDX   #terrain
                LDA   A,X
                LDB   ly
                JMP   zoom_rel

; pt_x: A = a terrain point 0-15. Out: A = its X, 16 A - 128.
pt_x
                ASLA
                ASLA
                ASLA
                ASLA
                EORA  #$80
                RTS

; zt_bright: B = a segment: the ground's brightness, or the pads'.
; Keeps X.
zt_bright
                LDY   #padmul
                LDA   #BRI_GROUND
                TST   B,Y
                BEQ   zb_set
                LDA   #BRI_FULL
zb_set          CMPA  tmp2
                BEQ   zb_done
                STA   tmp2
                JMP   ex_bright
zb_done         RTS

; zt_line: D = Y difference (units, -254..254), tmp1 = X difference: a
; lit stroke at scale 127, in two halves when one ramp cannot reach.
zt_line
                STD   r_acc
                LDA   #SCALE_POS
                STA   <VIA_T1CL
                LDD   r_acc
                CMPD  #127
                BGT   zl_half
                CMPD  #-127
                BLT   zl_half
                TFR   B,A
                LDB   tmp1
                JMP   ex_draw
zl_half         ASRA
                RORB
                STB   tmp0              ; first Y half
                LDA   r_acc+1
                SUBA  tmp0
                STA   tmp3              ; second: the rest
                LDB   tmp1
                ASRB
                STB   r_acc             ; first X half
                LDA   tmp0
                JSR   ex_draw
                LDA   tmp3
                LDB   tmp1
                SUBB  r_acc
                JMP   ex_draw

; zt_moveto: D = screen Y (units, 16 bits), zt_x = screen X: the beam
; there from the centre, in two moves when Y is below -127.
zt_moveto
                CMPD  #127
                BLE   zm_low
                LDB   #127
                BRA   zm_one
zm_low          CMPD  #-127
                BGE   zm_one
                ADDD  #127
                CMPD  #-128
                BGE   zm_two
                LDB   #-128             ; far off the bottom: near enough
zm_two          PSHS  B
                LDA   #-127
                LDB   zt_x
                JSR   ex_moveto
                LDA   #SCALE_POS
                STA   <VIA_T1CL
                PULS  A
                CLRB
                JMP   ex_move
zm_one          TFR   B,A
                LDB   zt_x
                JMP   ex_moveto

; ---------------------------------------------------------------- high scores
; hs_init: the table at reset: five places of score 0 named "---".
hs_init
                LDX   #hs_table
hi_loop         LDD   #0
                STD   ,X
                LDD   #$2D2D          ; "--"
                STD   2,X
                STA   4,X
                CLR   5,X
                LEAX  HS_SIZE,X
                CMPX  #hs_table+HS_COUNT*HS_SIZE
                BNE   hi_loop
                RTS

; hs_place: at the end of a game: a score above one in the table takes
; that place (the entries below move down a place, the last drops out)
; and the player names it (GS_ENTRY); otherwise, and after a
; demonstration, the title.
hs_place
                TST   attract
                BNE   hp_title
                LDX   #hs_table
                CLR   ent_rank
hp_find         LDD   score
                CMPD  ,X
                BHI   hp_found          ; a tie leaves the older entry above
                LEAX  HS_SIZE,X
                INC   ent_rank
                LDA   ent_rank
                CMPA  #HS_COUNT
                BNE   hp_find
hp_title        JMP   title_enter
hp_found        STX   r_acc
                LDU   #hs_table+(HS_COUNT-1)*HS_SIZE
hp_move         CMPU  r_acc             ; from the end, one byte at a time
                BLS   hp_put
                LDA   ,-U
                STA   HS_SIZE,U
                BRA   hp_move
hp_put          LDD   score
                STD   ,X
                LDD   #$4141          ; "AA"
                STD   2,X
                STA   4,X
                CLR   5,X
                CLR   ent_pos
                LDA   #25               ; a joystick still held from the game
                STA   ent_rep           ; waits half a second
                LDD   #ENTRY_FRAMES
                STD   ent_time
                JSR   ex_silence
                LDA   #GS_ENTRY
                STA   gstate
                RTS

; entry_frame: naming a place in the table. Joystick up or down steps
; the letter (A-Z, round), again every 12 frames while held; a button
; moves on to the next initial, after the third the title shows. Left
; alone for ENTRY_FRAMES, the entry closes as it stands.
entry_frame
                LDA   btn_held
                BNE   ef_busy
                LDA   joy_y
                CMPA  #64
                BGE   ef_busy
                CMPA  #-64
                BGT   ef_idle
ef_busy         LDD   #ENTRY_FRAMES
                STD   ent_time
ef_idle         LDD   ent_time
                SUBD  #1
                STD   ent_time
                BEQ   ef_done
                LDA   btn_new
                BEQ   ef_joy
                CLR   ent_rep
                LDX   #600              ; a low click for each initial
                LDA   #11
                JSR   sfx_beep
                INC   ent_pos
                LDA   ent_pos
                CMPA  #3
                BNE   ef_draw
ef_done         JMP   title_enter
ef_joy          CLRB
                LDA   joy_y
                CMPA  #64
                BLT   ef_j1
                INCB
ef_j1           CMPA  #-64
                BGT   ef_j2
                DECB
ef_j2           TSTB
                BNE   ef_held
                CLR   ent_rep
                BRA   ef_draw
ef_held         TST   ent_rep
                BEQ   ef_step
                DEC   ent_rep
                BRA   ef_draw
ef_step         LDA   #12
                STA   ent_rep
                BSR   entry_name
                LDA   ent_pos
                LEAX  A,X
                TFR   B,A
                ADDA  ,X
                CMPA  #'A
                BHS   ef_s1
                LDA   #'Z
ef_s1           CMPA  #'Z
                BLS   ef_s2
                LDA   #'A
ef_s2           STA   ,X
                LDX   #150              ; a tick for each letter
                LDA   #9
                JSR   sfx_beep
ef_draw         BRA   draw_entry

; entry_name: X = the initials of the place being named. Keeps A, B.
entry_name
                PSHS  A,B
                LDA   ent_rank
                LDB   #HS_SIZE
                MUL
                LDX   #hs_table+2
                ABX
                PULS  A,B,PC

; draw_entry: the score, the three initials large with a blinking bar
; under the one being chosen, and how to choose.
draw_entry
                LDD   #BRI_FULL<<8|SCALE_TEXT
                JSR   obj_begin
                LDX   #str_newhigh
                LDD   #$3CD7            ; Y 60, X -41
                JSR   print_at
                LDD   score
                JSR   num_trim
                LDD   #$2CF6            ; Y 44, X -10
                JSR   text_at
                LDX   #str_howto
                LDD   #$D8C8            ; Y -40, X -56
                JSR   text_at
                LDX   #str_howto2
                LDD   #$CAD3            ; Y -54, X -45
                JSR   text_at
                LDA   #SCALE_BIG
                JSR   ex_scale
                BSR   entry_name
                LDD   #$00E4            ; Y 0, X -28
                JSR   text_at
                LDA   game_time         ; the bar blinks: on 12 frames in 16
                ANDA  #12
                CMPA  #12
                BEQ   de_done
                JSR   ex_end
                JSR   ex_begin
                LDX   #entry_bar_x
                LDB   ent_pos
                LDB   B,X
                LDA   #-5
                JSR   ex_moveto
                LDA   #SCALE_POS
                JSR   ex_scale
                CLRA
                LDB   #15
                JSR   ex_draw
de_done         JMP   ex_end
