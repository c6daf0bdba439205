; A test cartridge that calls the table's entries with arguments out of
; their documented ranges, one case a frame, for tests/rom/cartridge_test.cpp:
; around each call it copies the executive's RAM ($C000-$C0FF) to r_before
; and r_after, and r_ran says which case the copies belong to.
                INCLUDE "afterglow.inc"

                ORG   $0000
                FCC   "GLOW"
                FCB   CART_FORMAT_1,EX_TABLE_VERSION
                FDB   entry
                FDB   0,0
                FDB   ram_end-CART_RAM
                FDB   0
                FCC   "BAD ARGUMENTS"
                FCB   0

entry           LDA   #$A5              ; a guard after ex_rotate's copy
                STA   r_guard
                LDD   #$FFFF            ; a score that is no BCD
                STD   r_score
                STA   r_score+2
main            JSR   ex_frame
                LDA   r_case
                CMPA  #(cases_end-cases)/2
                BHS   main
                LDX   #r_before
                BSR   snap
                LDA   r_case
                ASLA
                LDX   #cases
                LDX   A,X
                JSR   ,X
                LDX   #r_after
                BSR   snap
                LDA   r_case
                STA   r_ran
                INCA
                STA   r_case
                BRA   main

; snap: the executive's RAM to X.
snap            LDU   #$C000
sn_loop         LDD   ,U++
                STD   ,X++
                CMPU  #CART_RAM
                BNE   sn_loop
                RTS

; The cases, in the order of the table in cartridge_test.cpp.
cases           FDB   sfx_ch3,sfx_ch7,sfx_ch80,sfx_chff
                FDB   stop_ch3,stop_ch7,stop_chff
                FDB   sfx_wild,tune_wild,bright_ff,scale_ff
                FDB   list_wild,dots_none,print_wild,text_wild
                FDB   score_add_wild,score_print_wild,sincos_ff,rotate_wild
                FDB   moves_wild
cases_end

sfx_ch3         LDA   #3
                BRA   sfx_go
sfx_ch7         LDA   #7
                BRA   sfx_go
sfx_ch80        LDA   #$80
                BRA   sfx_go
sfx_chff        LDA   #$FF
sfx_go          LDX   #fx_wild
                JMP   ex_sfx
stop_ch3        LDA   #3
                JMP   ex_sfx_stop
stop_ch7        LDA   #7
                JMP   ex_sfx_stop
stop_chff       LDA   #$FF
                JMP   ex_sfx_stop
sfx_wild        LDA   #1
                LDX   #fx_wild
                JMP   ex_sfx
tune_wild       LDX   #tune
                JMP   ex_tune
bright_ff       JSR   ex_begin
                LDA   #$FF
                JSR   ex_bright
                JMP   ex_end
scale_ff        LDA   #$FF
                JMP   ex_scale
list_wild       JSR   ex_begin
                LDX   #odd_list
                LDD   #$FFFF
                JSR   ex_list
                JMP   ex_end
dots_none       JSR   ex_begin
                LDX   #no_dots
                JSR   ex_dots
                JMP   ex_end
print_wild      LDX   #odd_text
                LDD   #$807F
                LDY   #$1207
                JMP   ex_print
text_wild       JSR   ex_begin
                LDA   #SCALE_TEXT
                JSR   ex_scale
                LDX   #odd_text
                JSR   ex_text
                JMP   ex_end
score_add_wild  LDX   #r_score
                LDD   #$FFFF
                JMP   ex_score_add
score_print_wild LDX  #r_score
                LDD   #$8080
                LDY   #$FF07
                JMP   ex_score_print
sincos_ff       LDA   #$FF
                JSR   ex_sincos
                STD   r_sincos
                RTS
rotate_wild     LDA   #$C7
                LDX   #big_list
                LDU   #r_rot
                JSR   ex_rotate
                STU   r_rot_end
                RTS
moves_wild      JSR   ex_begin
                LDD   #$8080
                JSR   ex_moveto
                LDD   #$8080
                JSR   ex_move
                LDD   #$7F7F
                JSR   ex_draw
                JMP   ex_end

fx_wild         FDB   $FFFF             ; every field past its range
                FCB   99,200
                FDB   $FFFF
                FCB   $FF,0,255
tune            FDB   tune_a
                FCB   200               ; volumes past 15
                FDB   tune_b
                FCB   $FF
                FDB   tune_c
                FCB   16
tune_a          FCB   60,3,250,3,TUNE_LOOP ; notes past 48
tune_b          FCB   49,0,TUNE_END     ; a note of 0 frames
tune_c          FCB   1,2,TUNE_LOOP
odd_list        FCB   $40,10,10         ; flags other than $00 and $80
                FCB   $C0,-10,10
                FCB   $1A,5,5
                FCB   $02,5,5
                FCB   VL_END
no_dots         FCB   0
odd_text        FCB   $61,$7B,$7F,$80,$FF,$5B,$01,$5A,0
big_list        FCB   VL_DRAW,-128,-128
                FCB   VL_MOVE,127,127
                FCB   VL_DRAW,0,-128
                FCB   VL_END

                ORG   CART_RAM
r_case          RMB   1
r_ran           RMB   1
r_score         RMB   3
r_sincos        RMB   2
r_rot_end       RMB   2
r_rot           RMB   10
r_guard         RMB   1
r_before        RMB   256
r_after         RMB   256
ram_end
