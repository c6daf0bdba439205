; The test screen: the picture's geometry, brightness, controls and
; sound at a glance. Part of the system ROM (main.asm).

; ================================================================ test screen
test_enter
                LDA   #MODE_TEST
                STA   mode
                JSR   ex_silence
                CLR   test_time
                CLR   test_chan
                JMP   circle_make

; test_frame: border and grid, diagonals, circle, brightness ramp, a
; cross at the joystick, the held buttons' numbers, a tone per channel
; in turn. Buttons 2 and 3 together return to the title.
test_frame
                LDA   btn_held
                CMPA  #$06
                BNE   tt_stay
                JMP   title_enter
tt_stay         JSR   test_tone
                JSR   ex_begin
                LDA   #BRI_TEXT
                JSR   ex_bright
                LDA   #SCALE_POS
                JSR   ex_scale
                LDX   #test_border
                JSR   ex_shape
                JSR   vg_restart
                LDA   #BRI_DIM
                JSR   ex_bright
                JSR   draw_grid
                JSR   vg_restart
                LDA   #BRI_FULL
                JSR   ex_bright
                LDX   #test_diag
                JSR   ex_shape
                JSR   vg_restart
                JSR   draw_circle
                JSR   vg_restart
                JSR   draw_ramp
                JSR   vg_restart
                LDA   #BRI_FULL
                JSR   ex_bright
                LDA   #15
                JSR   ex_scale
                LDA   joy_x             ; the cross at 3/4 of the joystick's
                BSR   three_quarters    ; reach keeps its arms on the screen
                TFR   A,B
                LDA   joy_y
                BSR   three_quarters
                JSR   ex_moveto
                LDX   #cross
                JSR   ex_shape
                JSR   draw_button_marks
                JMP   ex_end

; three_quarters: A = A / 2 + A / 4 (signed, rounded down). Keeps B.
three_quarters
                ASRA
                PSHS  A
                ASRA
                ADDA  ,S+
                RTS

; draw_grid: seven columns 32 units apart, then five rows 48 apart,
; from the lower left corner and then the top row's left end.
draw_grid
                LDD   #$B5D0            ; (-75, -48) twice
                JSR   ex_move
                LDD   #$B5D0
                JSR   ex_move
                LDX   #grid_cols
                BSR   zigzag
                LDD   #$E594            ; (-27, -108) twice
                JSR   ex_move
                LDD   #$E594
                JSR   ex_move
                LDX   #grid_rows
; zigzag: X = lines, strokes a line, the strokes' Y and X rates, the Y
; and X rates of the move between lines: each line goes back the way the
; one before came.
zigzag
                LDD   2,X
                STD   r_ny
                LDA   ,X
                STA   tmp0
zg_line         LDA   1,X
                STA   tmp1
zg_str          LDD   r_ny
                JSR   ex_draw
                DEC   tmp1
                BNE   zg_str
                NEG   r_ny
                NEG   r_nx
                DEC   tmp0
                BEQ   zg_done
                LDD   4,X
                JSR   ex_move
                BRA   zg_line
zg_done         RTS
grid_cols       FCB   7,3,100,0,0,32
grid_rows       FCB   5,2,0,120,-48,0

; test_tone: 440 Hz on channel A, B, C in turn, a second each: effects
; of the executive's table, each ending as the next begins.
test_tone
                LDA   test_time
                BNE   tt_wait
                LDA   #50
                STA   test_time
                LDA   test_chan
                LDX   #tone_440
                JSR   ex_sfx
                INC   test_chan
                LDA   test_chan
                CMPA  #3
                BLO   tt_wait
                CLR   test_chan
tt_wait         DEC   test_time
                RTS
tone_440        FDB   213               ; 1,500,000 / (16 x 440)
                FCB   0,12              ; no noise, volume 12
                FDB   0
                FCB   0,50,0            ; 50 frames, steady

; draw_circle: radius 127 x 79 beam units about the centre, from the
; list circle_make left in RAM.
draw_circle
                LDA   #BRI_FULL
                JSR   ex_bright
                LDA   #78
                JSR   ex_scale
                LDX   #test_circle
                JMP   ex_shape

; circle_make: the circle as a vector list in RAM, once: 32 chords through
; every second entry of the sine table, so that it closes exactly.
circle_make
                LDU   #test_circle
                LDD   #$007F            ; move 127 up to the top
                STD   ,U
                CLR   2,U
                CLR   tmp0
cm_loop         LEAU  3,U
                LDA   tmp0
                JSR   ex_sincos         ; A = sine, B = cosine
                STD   tmp1
                LDA   tmp0
                ADDA  #2
                STA   tmp0
                JSR   ex_sincos
                SUBA  tmp1              ; the X rate: the sine's step
                SUBB  tmp2              ; the Y rate: the cosine's step
                EXG   A,B
                STD   1,U
                LDA   #$80
                STA   ,U
                LDA   tmp0
                CMPA  #64
                BNE   cm_loop
                LDA   #$01
                STA   3,U
                RTS

; draw_ramp: eight bars, brightness $0F up to $7F, low on the screen.
draw_ramp
                LDA   #SCALE_POS
                JSR   ex_scale
                LDA   #-127
                LDB   #-100
                JSR   ex_moveto
                LDA   #-8
                CLRB
                JSR   ex_move
                LDA   #$0F
                STA   tmp0
                LDA   #8
                STA   cnt
dr_loop         LDA   tmp0
                JSR   ex_bright
                CLRA
                LDB   #20
                JSR   ex_draw
                CLRA
                LDB   #5
                JSR   ex_move
                LDA   tmp0
                ADDA  #$10
                STA   tmp0
                DEC   cnt
                BNE   dr_loop
                RTS

; draw_button_marks: the number of each held button, top of the screen.
draw_button_marks
                LDA   #SCALE_TEXT
                JSR   ex_scale
                LDA   #1
                STA   tmp2              ; button bit
                LDA   #$31
                STA   text_buf
                CLR   text_buf+1
                LDB   #-62
                STB   tmp3
db_loop         LDA   btn_held
                ANDA  tmp2
                BEQ   db_next
                LDX   #text_buf
                LDA   #115
                LDB   tmp3
                JSR   text_at
db_next         INC   text_buf
                LDA   tmp3
                ADDA  #40
                STA   tmp3
                ASL   tmp2
                LDA   tmp2
                CMPA  #$10
                BNE   db_loop
                RTS
