; The pictures: the shaft in perspective, the walls with their holes, the
; ship, the wreck and the score. Part of NEEDLE RUN (needle.asm).
;
; A point of the world at depth z is seen at its X and Y times
; proj_tab[z] / 256 (the ship's plane is z = 0). Each object is drawn as
; one vector list from its top left corner; the list's ramp is chosen by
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

; build_list: X = path (flag, point number pairs, then VL_END) over pts
; -> vlbuf, the moves from point to point, starting at point 0.
; build_more: the next path, on from where the last one ended, in the
; list after it (Y).
build_list
                LDY   #vlbuf
                LDD   pts
                STD   cur_y
build_more
                LDU   #pts
bl_loop         LDA   ,X+
                CMPA  #VL_END
                BEQ   bl_end
                STA   ,Y+
                LDB   ,X+               ; the point's Y, X at B,U
                LDA   B,U
                SUBA  cur_y
                STA   ,Y+
                LDA   B,U
                STA   cur_y
                INCB
                LDA   B,U
                SUBA  cur_x
                STA   ,Y+
                LDA   B,U
                STA   cur_x
                BRA   bl_loop
bl_end          STA   ,Y+
                RTS

; corners: the square of half size A (rate units) as points 0-3:
; top left, top right, bottom right, bottom left.
corners
                TFR   A,B
                NEGB
                STD   pts               ; (c, -c)
                STA   pts+2             ; (c, c)
                STA   pts+3
                STB   pts+4             ; (-c, c)
                STA   pts+5
                STB   pts+6             ; (-c, -c)
                STB   pts+7
                RTS

; show_list: vlbuf from the top left corner of the square obj_s, at the
; tier's scale and the brightness in bright. show_open leaves the object
; open and X past the list, for a second list on from there.
show_list
                BSR   show_open
                JMP   ex_end
show_open
                JSR   ex_begin
                LDA   obj_s
                TFR   A,B
                NEGB
                JSR   ex_moveto
                LDX   #vlbuf
                LDA   tier_scale
                LDB   bright
                JMP   ex_list

; ================================================================ the shaft
; draw_tunnel: its four edges to the far end, and four ribs coming
; nearer with the flight.
draw_tunnel
                JSR   draw_shaft
                TST   banner_t          ; the banner's text takes the ribs' time
                BNE   dt_done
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
                JSR   corners
                LDA   W_HS,U            ; the hole: half size and centre
                JSR   project
                JSR   conv
                STA   cur_x             ; (scratch until build_list)
                LDA   W_HY,U
                JSR   project
                JSR   conv
                TFR   A,B
                ADDA  cur_x
                STA   pts+8             ; top: cy + h
                STA   pts+10
                SUBB  cur_x
                STB   pts+12            ; bottom: cy - h
                STB   pts+14
                LDA   W_HX,U
                JSR   project
                JSR   conv
                TFR   A,B
                SUBA  cur_x
                STA   pts+9             ; left: cx - h
                STA   pts+15
                ADDB  cur_x
                STB   pts+11            ; right: cx + h
                STB   pts+13
                LDX   #plate_path       ; the plate, dim ...
                TST   tier
                BNE   dw_far
                LDX   #frame_path       ; (near, the frame alone: the corners
dw_far          JSR   build_list        ; would cost a third of a frame)
                STY   hole_list
                LDX   #hole_path        ; ... and the hole, bright
                JSR   build_more
                JSR   show_open
                LDX   hole_list         ; (ex_list leaves X a byte past the end)
                LDA   tier_scale
                LDB   #BRI_FULL
                JSR   ex_list
                JMP   ex_end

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
                LDA   #63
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
                LDX   #score
                LDD   #$7088            ; Y 112, X -120
                LDY   #SCALE_TEXT
                JSR   print_score
                TST   demo
                BEQ   dh_lives
                LDA   mode_time+1       ; the demonstration says so, blinking
                ANDA  #$20
                BNE   dh_banner
                LDX   #txt_demo
                LDD   #$8CE8            ; Y -116, X -24
                LDY   #SCALE_TEXT
                JSR   print
                BRA   dh_banner
dh_lives        LDB   lives             ; a small ship for each one left
                BEQ   dh_banner
                LDA   #120
dh_ship         PSHS  D
                JSR   ex_begin
                LDD   ,S
                EXG   A,B
                LDA   #114
                JSR   ex_moveto
                LDX   #ship_list
                LDA   #31
                LDB   #100
                JSR   ex_list
                JSR   ex_end
                PULS  D
                SUBA  #14
                DECB
                BNE   dh_ship
dh_banner       TST   banner_t
                BEQ   dh_done
                LDX   #txt_level
                LDD   #$1AB8            ; Y 26, X -72
                LDY   #SCALE_BIG-4
                JSR   print
                LDX   #level_bcd
                LDD   #$1A1C            ; Y 26, X 28
                LDY   #SCALE_BIG-4
                JSR   print_score
dh_done         RTS
