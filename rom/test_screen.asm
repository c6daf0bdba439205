; The test screen: the picture's geometry, brightness, controls and
; sound at a glance. Part of the system ROM (main.asm).

; ================================================================ test screen
test_enter
                LDA   #MODE_TEST
                STA   mode
                JSR   snd_init
                CLR   test_time
                CLR   test_chan
                RTS

; test_frame: border and grid, diagonals, circle, brightness ramp, a
; cross at the joystick, the held buttons' numbers, a tone per channel
; in turn. Buttons 2 and 3 together return to the title.
test_frame
                LDA   btn_held
                CMPA  #$06
                BNE   tt_stay
                JMP   title_enter
tt_stay         JSR   test_tone
                JSR   vg_begin
                LDA   #BRI_TEXT
                JSR   vg_bright
                LDA   #SCALE_POS
                JSR   vg_set_scale
                LDX   #test_border
                JSR   vg_list
                JSR   vg_end
                JSR   vg_begin
                LDA   #BRI_DIM
                JSR   vg_bright
                LDX   #test_grid
                JSR   vg_list
                JSR   vg_end
                JSR   vg_begin
                LDA   #BRI_FULL
                JSR   vg_bright
                LDX   #test_diag
                JSR   vg_list
                JSR   vg_end
                JSR   vg_begin
                JSR   draw_circle
                JSR   vg_end
                JSR   vg_begin
                JSR   draw_ramp
                JSR   vg_end
                JSR   vg_begin
                LDA   #BRI_FULL
                JSR   vg_bright
                LDA   #15
                JSR   vg_set_scale
                LDA   joy_x             ; the cross at 3/4 of the joystick's
                BSR   three_quarters    ; reach keeps its arms on the screen
                TFR   A,B
                LDA   joy_y
                BSR   three_quarters
                JSR   vg_moveto
                LDX   #cross
                JSR   vg_list
                JSR   draw_button_marks
                JMP   vg_end

; three_quarters: A = A / 2 + A / 4 (signed, rounded down). Keeps B.
three_quarters
                ASRA
                PSHS  A
                ASRA
                ADDA  ,S+
                RTS

; test_tone: 440 Hz on channel A, B, C in turn, a second each.
test_tone
                INC   test_time
                LDA   test_time
                CMPA  #50
                BLO   tt_set
                CLR   test_time
                INC   test_chan
                LDA   test_chan
                CMPA  #3
                BLO   tt_set
                CLR   test_chan
tt_set          CLR   snd_regs+8
                CLR   snd_regs+9
                CLR   snd_regs+10
                LDX   #snd_regs
                LDB   test_chan
                ASLB
                ABX
                LDD   #213
                STB   ,X
                STA   1,X
                LDX   #snd_regs+8
                LDB   test_chan
                ABX
                LDA   #12
                STA   ,X
                LDA   #$38
                STA   snd_mixer
                RTS

; draw_circle: radius 127 x 79 beam units about the centre, 32 chords.
draw_circle
                LDA   #BRI_FULL
                JSR   vg_bright
                LDA   #78
                JSR   vg_set_scale
                LDX   #test_circle
                JMP   vg_list

; draw_ramp: eight bars, brightness $0F up to $7F, low on the screen.
draw_ramp
                LDA   #SCALE_POS
                JSR   vg_set_scale
                LDA   #-127
                LDB   #-100
                JSR   vg_moveto
                LDA   #-8
                CLRB
                JSR   vg_move
                LDA   #$0F
                STA   tmp0
                LDA   #8
                STA   cnt
dr_loop         LDA   tmp0
                JSR   vg_bright
                CLRA
                LDB   #20
                JSR   vg_draw
                CLRA
                LDB   #5
                JSR   vg_move
                LDA   tmp0
                ADDA  #$10
                STA   tmp0
                DEC   cnt
                BNE   dr_loop
                RTS

; draw_button_marks: the number of each held button, top of the screen.
draw_button_marks
                LDA   #SCALE_TEXT
                JSR   vg_set_scale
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
