; The pictures: the shaft in perspective, the walls with their holes, the
; ship, the wreck and the score. Part of NEEDLE RUN (needle.asm).
;
; A point of the world at depth z is seen at its X and Y times
; proj_tab[z] / 256 (the ship's plane is z = 0). A rib or a wall is drawn
; as vector lists from its top left corner; the lists' ramp is chosen by
; the object's size (tier), so that a small, far wall costs few cycles:
;   tier 0: scale 255, a rate is 2 units    tier 1: scale 127, 1 unit
;   tier 2: scale 63, 1/2 unit              tier 3: scale 31, 1/4 unit

; ================================================================ helpers
; depth: B = depth -> proj_f = its scale.
depth
                LDX   #proj_tab
                ABX
                LDA   ,X
                STA   proj_f
                RTS

; project: A = world units (signed) -> A = screen units at proj_f. B changed.
project
                TSTA
                BPL   pj_pos
                NEGA
                LDB   proj_f
                MUL
                NEGA
                RTS
pj_pos          LDB   proj_f
                MUL
                RTS

; set_tier: A = the object's half size in units (0-127).
set_tier
                CLRB
                CMPA  #64
                BHS   stt_set
                INCB
                CMPA  #32
                BHS   stt_set
                INCB
                CMPA  #16
                BHS   stt_set
                INCB
stt_set         STB   tier
                LDX   #tier_scales
                LDA   B,X
                STA   tier_scale
                RTS
tier_scales     FCB   255,127,63,31

; conv: A = units (signed) -> A = rate at the current tier. B changed.
conv
                LDB   tier
                BEQ   cv_half
                DECB
                BEQ   cv_done
                ASLA
                DECB
                BEQ   cv_done
                ASLA
cv_done         RTS
cv_half         ASRA
                RTS

; show_list: vlbuf from the top left corner of the square obj_s, at the
; tier's scale and the brightness in bright.
show_list
                JSR   ex_begin
                LDA   obj_s
                TFR   A,B
                NEGB
                JSR   ex_moveto
                LDX   #vlbuf
                LDA   tier_scale
                LDB   bright
                JSR   ex_list
                JMP   ex_end

; ================================================================ the shaft
; draw_tunnel: its four edges to the far end, and four ribs coming
; nearer with the flight.
draw_tunnel
                JSR   draw_shaft
                TST   banner_t          ; the banner's text takes the ribs' time,
                BNE   dt_done
                LDA   mode              ; and so does a wall near the ship
                CMPA  #MODE_PLAY
                BNE   dt_ribs
                LDA   near_z
                CMPA  #RIBS_NEAR
                BLO   dt_done
dt_ribs
                LDB   rib_phase
dt_rib          PSHS  B
                JSR   draw_rib
                PULS  B
                ADDB  #64
                BCC   dt_rib
dt_done         RTS

; draw_shaft: the four edges alone.
draw_shaft
                JSR   ex_begin
                LDD   #$768A            ; Y 118, X -118: the near top left
                JSR   ex_moveto
                LDX   #shaft_list
                LDA   #255
                LDB   #36
                JSR   ex_list
                JMP   ex_end

; draw_rib: B = depth; a dim square, brighter as it nears.
draw_rib
                CMPB  #24               ; nearer ones would cost a third of a frame
                BLO   dr_none
                PSHS  B
                JSR   depth
                LDA   #WT
                JSR   project
                STA   obj_s
                JSR   set_tier
                PULS  B
                COMB                    ; 255 - depth
                LSRB
                LSRB
                LSRB
                ADDB  #20
                STB   bright
                LDA   obj_s             ; the four sides, 2c long
                JSR   conv
                ASLA
                TFR   A,B
                NEGB
                LDX   #vlbuf
                STA   2,X               ; right: (0, 2c)
                STB   4,X               ; down: (-2c, 0)
                STB   8,X               ; left: (0, -2c)
                STA   10,X              ; up: (2c, 0)
                CLR   1,X
                CLR   5,X
                CLR   7,X
                CLR   11,X
                LDA   #VL_DRAW
                STA   ,X
                STA   3,X
                STA   6,X
                STA   9,X
                LDA   #VL_END
                STA   12,X
                JMP   show_list
dr_none         RTS

; ================================================================ walls
; draw_walls: every wall in flight: its frame, its hole, and the four
; lines from corner to corner that make it a plate with a hole.
draw_walls
                LDU   #walls
dw_loop         TST   W_ON,U
                BEQ   dw_next
                PSHS  U
                JSR   draw_wall
                PULS  U
dw_next         LEAU  WALL_SIZE,U
                CMPU  #walls+NWALL*WALL_SIZE
                BNE   dw_loop
                RTS

draw_wall
                LDB   W_Z,U
                JSR   depth
                COMB                    ; the plate: 93 near, 30 far
                LSRB
                LSRB
                ADDB  #30
                STB   bright
                LDA   #WT
                JSR   project
                STA   obj_s
                JSR   set_tier
                LDA   obj_s
                JSR   conv
                STA   w_c
                LDA   W_HS,U            ; the hole: half size and centre
                JSR   project
                JSR   conv
                STA   w_h
                LDA   W_HY,U
                JSR   project
                JSR   conv
                TFR   A,B
                ADDA  w_h
                STA   w_t               ; top: cy + h
                SUBB  w_h
                STB   w_b               ; bottom: cy - h
                LDA   W_HX,U
                JSR   project
                JSR   conv
                TFR   A,B
                SUBA  w_h
                STA   w_l               ; left: cx - h
                ADDB  w_h
                STB   w_r               ; right: cx + h
                LDA   w_c
                ASLA                    ; A = 2c, B = -2c: the frame's sides
                TFR   A,B
                NEGB
                TST   tier
                LBEQ  dw_near
                LDX   #plate_far        ; the moves of the lists' templates
                STA   2,X
                STA   10,X
                STB   4,X
                STB   8,X
                STB   22,X
                LDA   w_t
                SUBA  w_c
                STA   13,X              ; to the hole's top left: t - c ...
                NEGA
                STA   19,X              ; ... and from its top right: c - t
                LDA   w_r
                SUBA  w_c
                STA   26,X              ; r - c
                NEGA
                STA   20,X              ; c - r
                LDA   w_b
                ADDA  w_c
                STA   25,X              ; b + c
                STA   hole_far+1
                NEGA
                STA   31,X              ; -c - b
                LDA   w_l
                ADDA  w_c
                STA   14,X              ; l + c
                STA   hole_far+2
                NEGA
                STA   32,X              ; -c - l
                LDA   w_h
                ASLA
                STA   17,X              ; the hole's side w = 2h
                LDX   #hole_far
                STA   4,X
                STA   8,X
                NEGA
                STA   plate_far+29
                STA   10,X
                STA   14,X
                STX   hole_list
                LDX   #plate_far
                BRA   dw_show
dw_near         LDX   #plate_near       ; near: the frame alone (the corner
                STA   2,X               ; lines would cost too much time)
                STA   10,X
                STB   4,X
                STB   8,X
                LDX   #hole_near
                STX   hole_list
                LDA   w_t
                SUBA  w_c
                STA   1,X               ; from the frame's top left: t - c
                LDA   w_l
                ADDA  w_c
                STA   2,X               ; l + c
                LDA   w_h
                ASLA
                STA   5,X
                STA   13,X
                NEGA
                STA   7,X
                STA   11,X
                LDX   #plate_near
dw_show         JSR   ex_begin          ; the plate dim, from its top left ...
                LDA   obj_s
                TFR   A,B
                NEGB
                JSR   ex_moveto
                LDA   tier_scale
                LDB   bright
                JSR   ex_list
                LDX   hole_list         ; ... and the hole bright, on from there
                LDA   tier_scale
                LDB   #BRI_FULL
                JSR   ex_list
                JMP   ex_end

; lists_init: the lists' templates into RAM, where draw_wall fills in
; the moves.
lists_init
                LDX   #list_templates
                LDU   #plate_far
li_copy         LDA   ,X+
                STA   ,U+
                CMPU  #plate_far+LISTS_SIZE
                BNE   li_copy
                RTS

; draw_aim: where the ship would meet the nearest wall, marked on it.
draw_aim
                JSR   find_near
                LDB   near_z
                CMPB  #200
                BHS   da_none
                JSR   depth
                LDA   px
                JSR   project
                PSHS  A
                LDA   py
                JSR   project
                PULS  B
                PSHS  D
                JSR   ex_begin
                PULS  D
                JSR   ex_moveto
                LDX   #aim_list
                LDA   #31
                LDB   #BRI_FULL
                JSR   ex_list
                JMP   ex_end
da_none         RTS

; ================================================================ ship
; bank_ship: the ship turned by -4..4 64ths of a turn, once, into
; ship_banked, so that a frame only picks one.
; A turn costs most of a frame: one a frame.
bank_ship
                LDU   #ship_banked
                LDA   #-4
bs_angle        PSHS  A,U
                JSR   ex_frame
                PULS  A,U
                PSHS  A
                ANDA  #63
                LDX   #ship_list
                JSR   ex_rotate
                PULS  A
                INCA
                CMPA  #5
                BNE   bs_angle
                RTS

; draw_ship: the ship at its place in the ship's plane, banked by its
; sideways speed.
draw_ship
                JSR   ex_begin
                LDA   py
                LDB   px
                JSR   ex_moveto
                LDA   vx                ; a unit a frame banks it 1/64 turn
                CMPA  #-4
                BGE   ds_low
                LDA   #-4
ds_low          CMPA  #4
                BLE   ds_high
                LDA   #4
ds_high         ADDA  #4
                LDB   #SHIP_BYTES
                MUL
                ADDD  #ship_banked
                TFR   D,X
                LDA   #SHIP_SCALE
                LDB   #BRI_FULL
                JSR   ex_list
                JMP   ex_end

; draw_debris: the wreck's pieces fly apart from where the ship was; a
; piece that would leave the screen stops at its edge.
draw_debris
                LDU   #debris
dd_piece        LDA   ,U
                ADDA  2,U
                BVS   dd_stop
                STA   ,U
                LDA   1,U
                ADDA  3,U
                BVS   dd_stop
                STA   1,U
                BRA   dd_show
dd_stop         CLR   2,U
                CLR   3,U
dd_show         JSR   ex_begin
                LDD   ,U
                JSR   ex_moveto
                LDA   crash_t           ; fading
                ADDA  #37
                JSR   ex_bright
                JSR   ex_dot
                JSR   ex_end
                LEAU  4,U
                CMPU  #debris+NDEBRIS*4
                BNE   dd_piece
                RTS

; ================================================================ score
draw_hud
                TST   banner_t          ; the level's banner stands in for
                BEQ   dh_score          ; the score and the ships, while no
                LDA   near_z            ; wall is near: no time for all
                CMPA  #RIBS_NEAR
                BHS   dh_banner
                TST   banner_t
dh_score        LDX   #score
                LDD   #$7088            ; Y 112, X -120
                LDY   #SCALE_TEXT
                JSR   print_score
                LDX   #level_text       ; the level, at the top in the middle
                LDD   #$70F5            ; Y 112, X -11
                LDY   #SCALE_TEXT
                JSR   print
                TST   demo
                BEQ   dh_lives
                LDA   mode_time+1       ; the demonstration says so, blinking
                ANDA  #$20
                BNE   dh_done
                LDX   #txt_demo
                LDD   #$8CE8            ; Y -116, X -24
                LDY   #SCALE_TEXT
                JMP   print
dh_lives        LDB   lives             ; a small ship for each one left, in
                BEQ   dh_done           ; one list: the last LIVES of the row
                LDA   #LIVES_MAX
                PSHS  B
                SUBA  ,S+
                LDB   #SHIPS_STEP
                MUL
                ADDD  #ships_row
                TFR   D,X
                LDA   lives             ; the first one's X: 134 - 14 x ships
                LDB   #14
                MUL
                NEGB
                ADDB  #134
                JSR   ex_begin
                LDA   #114
                JSR   ex_moveto
                LDA   #31
                LDB   #100
                JSR   ex_list
                JMP   ex_end
dh_banner       LDX   #txt_level
                LDD   #$1AB8            ; Y 26, X -72
                LDY   #SCALE_BIG-4
                JSR   print
                LDX   #level_bcd
                LDD   #$1A1C            ; Y 26, X 28
                LDY   #SCALE_BIG-4
                JMP   print_score
dh_done         RTS
