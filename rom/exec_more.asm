; The executive's routines that only the table reaches (and the test
; screen, through the table): lists at a scale and brightness, dots, text
; at a size, the controls, sound effects, scores, rotation. They live
; after the data (main.asm lays the image out).

; ex_list_r: X = vector list, A = scale, B = brightness.
ex_list_r
                PSHS  B
                JSR   vg_set_scale
                PULS  A
                JSR   vg_bright
                JMP   vg_list

; ex_dots_r: X = a count, then that many (Y rate, X rate) moves, a dot
; after each.
ex_dots_r
                LDB   ,X+
                BEQ   ed_done
ed_loop         PSHS  B
                LDD   ,X++
                JSR   vg_move
                JSR   vg_dot
                PULS  B
                DECB
                BNE   ed_loop
ed_done         RTS

; ex_print_r: X = text, A = Y, B = X, Y = scale (0 keeps the current).
; The text is an object of its own: the one before is ended, and so is
; the text's, so the next ex_begin starts from the centre.
ex_print_r
                PSHS  A,B
                TFR   Y,D
                TSTB
                BEQ   ep_keep
                TFR   B,A
                JSR   vg_set_scale
ep_keep         PULS  A,B
                JSR   text_at
                JMP   vg_end

; ex_score_add_r: X = six-digit packed BCD score, D = four BCD digits.
ex_score_add_r
                PSHS  A
                TFR   B,A
                ADDA  2,X
                DAA
                STA   2,X
                PULS  A                 ; PULS keeps the carry
                ADCA  1,X
                DAA
                STA   1,X
                LDA   ,X
                ADCA  #0
                DAA
                STA   ,X
                RTS

; ex_score_print_r: X = six-digit packed BCD score, A = Y, B = X, Y =
; scale: its digits without leading zeros, as ex_print_r.
ex_score_print_r
                PSHS  Y,A,B
                LDY   #numbuf
                LDB   #3
esp_byte        LDA   ,X
                LSRA
                LSRA
                LSRA
                LSRA
                ADDA  #$30
                STA   ,Y+
                LDA   ,X+
                ANDA  #$0F
                ADDA  #$30
                STA   ,Y+
                DECB
                BNE   esp_byte
                CLR   ,Y
                LDX   #numbuf
                JSR   nt_loop
                PULS  A,B,Y
                BRA   ex_print_r

; ex_rotate_r: A = angle, X = vector list, U = room for its copy turned
; clockwise: y' = (y cos - x sin) / 128, x' = (x cos + y sin) / 128.
ex_rotate_r
                JSR   sincos
er_loop         LDA   ,X+
                STA   ,U+
                BITA  #$01
                BNE   er_done
                LDD   ,X++
                STD   r_ny              ; Y, X
                NEGB
                BSR   er_turn           ; (y, -x): y'
                STA   ,U+
                LDD   r_ny
                EXG   A,B
                BSR   er_turn           ; (x, y): x'
                STA   ,U+
                BRA   er_loop
; er_turn: A = (A cos + B sin) / 128, rounded.
er_turn         STB   r_ox
                LDB   r_cos
                JSR   smul
                STD   r_acc
                LDA   r_ox
                LDB   r_sin
                JSR   smul
                ADDD  r_acc
                JMP   div128
er_done         RTS

; ex_sfx_r: A = channel 0-2, X = effect record (kit/afterglow.inc's SFX_xxx):
; the channel's tone, the noise and the mixer are set now, the volume
; follows from the next snd_frame on; volume 16 starts the envelope.
; Another channel does nothing.
ex_sfx_r
                CMPA  #3
                BHS   er_done
                JSR   sfx_off           ; silent, a tone without noise; keeps A, X
                PSHS  A
                LDU   #sfx_left
                LEAU  A,U
                LDB   SFX_FRAMES,X      ; counted down once before it sounds
                INCB
                BNE   es_len
                DECB
es_len          STB   ,U
                LDB   SFX_VOLUME,X
                STB   3,U
                LDB   SFX_DECAY,X
                STB   6,U
                STB   9,U
                LDU   #snd_regs
                ASLA
                LEAU  A,U
                LDD   SFX_TONE,X
                STB   ,U                ; fine tune
                STA   1,U               ; coarse tune
                LDA   ,S
                LDU   #ch_bits
                LDB   A,U               ; the channel's tone bit
                LDA   SFX_TONE,X
                ORA   SFX_TONE+1,X
                BNE   es_tone
                TFR   B,A               ; no tone: its bit off
                ORA   snd_mixer
                STA   snd_mixer
es_tone         LDA   SFX_NOISE,X
                BEQ   es_mixed
                STA   snd_regs+6
                ASLB                    ; noise: its bit, 3 up, on
                ASLB
                ASLB
                COMB
                ANDB  snd_mixer
                STB   snd_mixer
es_mixed        LDA   SFX_VOLUME,X
                CMPA  #16
                BNE   es_done
                LDA   #11               ; the envelope: period, then the shape,
                LDB   SFX_ENV_PERIOD+1,X ; which restarts it
                JSR   psg_write
                LDA   #12
                LDB   SFX_ENV_PERIOD,X
                JSR   psg_write
                LDA   #13
                LDB   SFX_ENV_SHAPE,X
                JSR   psg_write
es_done         PULS  A,PC

; cart_why: MOONDROP's title line for a cartridge that did not start, or
; that crashed: "CARTRIDGE: " and the reason cart_bad gives (CB_xxx; any
; other value, as cart_start leaves it or a broken RAM may, is a crash).
cart_why
                LDX   #str_cart
                LDD   #-122*256+(-97&$FF)
                JSR   text_at
                LDB   cart_bad          ; X is at the first reason
                CMPB  #CB_CRASHED
                BLS   cw_find
                LDB   #CB_CRASHED
cw_find         DECB
                BEQ   cw_print
cw_skip         LDA   ,X+
                BNE   cw_skip
                BRA   cw_find
cw_print        JMP   print_str
str_cart        FCC   "CARTRIDGE: "
                FCB   0
                FCC   "BAD CHECKSUM"    ; CB_SUM
                FCB   0
                FCC   "BAD HEADER"      ; CB_HEADER
                FCB   0
                FCC   "NEEDS NEWER ROM" ; CB_TABLE
                FCB   0
                FCC   "TOO MUCH RAM"    ; CB_RAM
                FCB   0
                FCC   "BAD ENTRY"       ; CB_ENTRY
                FCB   0
                FCC   "CRASHED"         ; CB_CRASHED
                FCB   0
