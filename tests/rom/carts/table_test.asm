; A test cartridge that calls every entry of the executive's table and
; leaves what each did in its RAM (results from $C100) and on the screen,
; for tests/rom/cartridge_test.cpp. Frame by frame it draws the same
; picture; sounds start and stop on fixed frames.
                INCLUDE "afterglow.inc"

                ORG   $0000
                FCC   "GLOW"
                FCB   CART_FORMAT_1,EX_TABLE_VERSION
                FDB   entry
                FDB   0,0
                FDB   ram_end-CART_RAM
                FDB   0
                FCC   "TABLE TEST"
                FCB   0

; The machine as the entry finds it, before anything is pushed.
entry           TFR   CC,B
                LDX   #CART_RAM         ; count the RAM bytes that are not 0,
                LDY   #0                ; the stack's first bytes included
ent_scan        TST   ,X+
                BEQ   ent_zero
                LEAY  1,Y
ent_zero        CMPX  #CART_RAM_END
                BNE   ent_scan
                STB   r_cc
                STY   r_dirty
                STS   r_s
                TFR   DP,A
                STA   r_dp
                LDA   <VIA_ACR
                STA   r_acr
                LDA   <VIA_PCR
                STA   r_pcr
                LDA   <VIA_DDRA
                STA   r_ddra
                LDA   <VIA_DDRB
                STA   r_ddrb
                LDA   <VIA_IER
                STA   r_ier
                LDA   <VIA_ORB
                STA   r_orb
                LDD   ex_frames
                STD   r_frames0
                LDA   EX_VERSION
                STA   r_version
                LDA   EX_ENTRIES
                STA   r_entries
; Numbers: once.
                JSR   ex_random
                STA   r_rand
                JSR   ex_random
                STA   r_rand+1
                LDA   #8
                JSR   ex_sincos
                STD   r_sc8
                LDA   #40
                JSR   ex_sincos
                STD   r_sc40
                LDD   #$0001            ; 000001 + 0999 = 001000
                STD   r_score+1
                LDX   #r_score
                LDD   #$0999
                JSR   ex_score_add
                LDD   #$9995            ; 999500 + 0500 wraps to 000000
                STD   r_score2
                LDX   #r_score2
                LDD   #$0500
                JSR   ex_score_add
                LDA   #16               ; a quarter turn and an eighth
                LDX   #arrow
                LDU   #r_rot16
                JSR   ex_rotate
                STU   r_rot_end
                LDA   #8
                LDX   #arrow
                LDU   #r_rot8
                JSR   ex_rotate

main            JSR   ex_frame
                LDD   ex_frames
                STD   r_frames
                JSR   ex_controls
                STD   r_ctl
                LDA   ex_joy_x
                LDB   ex_joy_y
                STD   r_joy
                BSR   sounds
                BSR   picture
                BRA   main

; Sounds on fixed frames: an effect of 3 frames on channel B at frame 2,
; a tune at 10, an endless effect on A at 20 stopped at 23, silence at 40.
sounds          LDD   ex_frames
                CMPD  #2
                BNE   sn_10
                LDA   #1
                LDX   #fx_short
                JMP   ex_sfx
sn_10           CMPD  #10
                BNE   sn_20
                LDX   #tune
                JMP   ex_tune
sn_20           CMPD  #20
                BNE   sn_23
                CLRA
                LDX   #fx_env
                JMP   ex_sfx
sn_23           CMPD  #23
                BNE   sn_40
                CLRA
                JMP   ex_sfx_stop
sn_40           CMPD  #40
                BNE   sn_done
                JMP   ex_silence
sn_done         RTS

; The picture: each drawing entry once, with the registers it promises to
; keep checked (a broken promise leaves its step in r_fail).
picture         CLR   r_step
                JSR   preset
                JSR   ex_begin
                JSR   keeps_bxyu
                JSR   preset
                LDA   #40               ; a square's corner at (40, -60)
                LDB   #-60
                JSR   ex_moveto
                JSR   keeps_xyu
                JSR   preset
                LDA   #$7F
                JSR   ex_bright
                JSR   keeps_bxyu
                JSR   preset
                LDA   #SCALE_POS
                JSR   ex_scale
                JSR   keeps_bxyu
                JSR   preset
                LDA   #20               ; ex_move and ex_draw: 20 units right, lit
                LDB   #0
                JSR   ex_move
                JSR   keeps_xyu
                JSR   preset
                CLRA
                LDB   #20
                JSR   ex_draw
                JSR   keeps_xyu
                JSR   preset
                JSR   ex_dot
                JSR   keeps_bxyu
                JSR   presetyu
                LDX   #square           ; at scale 63: half size
                LDA   #63
                LDB   #$60
                JSR   ex_list
                JSR   keeps_yu
                STX   r_list_x          ; just past the end mark: the next list
                JSR   presetyu
                LDX   #square           ; and at the scale it left
                JSR   ex_shape
                JSR   keeps_yu
                STX   r_shape_x
                JSR   presetyu
                LDX   #three_dots
                JSR   ex_dots
                JSR   keeps_yu
                JSR   ex_end
                JSR   ex_begin
                LDU   #$9ABC
                LDX   #hi
                LDA   #-40
                LDB   #-100
                LDY   #SCALE_TEXT
                JSR   ex_print          ; "HI" at (-40, -100)
                JSR   keeps_u
                LDA   <VIA_PCR          ; its object ended: ZERO asserted
                STA   r_pcr_print
                JSR   ex_begin
                LDA   #-40              ; where that "HI" ended
                LDB   #-85
                JSR   ex_moveto
                JSR   presetyu
                LDX   #hi
                JSR   ex_text           ; "HI" again from where the beam stands
                JSR   keeps_yu
                LDU   #$9ABC
                LDX   #r_score
                LDA   #-80
                LDB   #-100
                LDY   #0                ; the current scale: SCALE_TEXT
                JSR   ex_score_print    ; "1000" at (-80, -100)
                JSR   keeps_u
                JSR   ex_begin          ; no ex_end: the score's object is ended
                LDA   #$50
                JSR   ex_bright
                LDA   #SCALE_POS
                JSR   ex_scale
                LDX   #r_rot16          ; the arrow turned a quarter: right
                JSR   ex_shape
                JMP   ex_end

preset          LDB   #$5A
                LDX   #$1234
presetyu        LDY   #$5678
                LDU   #$9ABC
                INC   r_step
                RTS
keeps_bxyu      CMPB  #$5A
                BNE   broken
keeps_xyu       CMPX  #$1234
                BNE   broken
keeps_yu        CMPY  #$5678
                BNE   broken
keeps_u         CMPU  #$9ABC
                BNE   broken
                RTS
broken          LDA   r_step
                STA   r_fail
                RTS

square          FCB   VL_DRAW,0,40,VL_DRAW,-40,0,VL_DRAW,0,-40,VL_DRAW,40,0,VL_END
square_end
arrow           FCB   VL_DRAW,100,0,VL_MOVE,-50,30,VL_END
three_dots      FCB   3,0,10,0,10,0,10
hi              FCC   "HI"
                FCB   0
fx_short        FDB   300               ; tone 300, no noise, volume 12, 3 frames
                FCB   0,12
                FDB   0
                FCB   0,3,0
fx_env          FDB   0                 ; noise 5 under the envelope, 255 frames
                FCB   5,16
                FDB   $0800
                FCB   $0E,255,0
tune            FDB   tune_a
                FCB   12
                FDB   tune_b
                FCB   10
                FDB   tune_c
                FCB   8
tune_a          FCB   25,10,29,10,TUNE_LOOP
tune_b          FCB   13,20,TUNE_END
tune_c          FCB   0,20,TUNE_END

                ORG   CART_RAM
r_dp            RMB   1
r_cc            RMB   1
r_s             RMB   2
r_acr           RMB   1
r_pcr           RMB   1
r_ddra          RMB   1
r_ddrb          RMB   1
r_ier           RMB   1
r_orb           RMB   1
r_dirty         RMB   2
r_frames0       RMB   2
r_version       RMB   1
r_entries       RMB   1
r_rand          RMB   2
r_sc8           RMB   2
r_sc40          RMB   2
r_score         RMB   3
r_score2        RMB   3
r_rot16         RMB   7
r_rot_end       RMB   2
r_rot8          RMB   7
r_frames        RMB   2
r_ctl           RMB   2
r_joy           RMB   2
r_list_x        RMB   2               ; X after ex_list
r_shape_x       RMB   2               ; and after ex_shape
r_pcr_print     RMB   1               ; the VIA's PCR after ex_print
r_step          RMB   1
r_fail          RMB   1
ram_end
