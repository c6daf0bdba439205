; The start-up and the frame: reset, the look at the cartridge slot, a
; cartridge's title and its start, the frame loop that runs the current
; mode. Part of the system ROM (main.asm).

; ---------------------------------------------------------------- reset
reset
                LDA   #$D0
                TFR   A,DP
                LDU   #$D000            ; clear all RAM, 16 bytes a pass
                LDD   #0
                LDX   #0
                LDY   #0
                TFR   D,S
rs_clear        PSHU  D,X,Y,S
                PSHU  D,X,Y,S
                CMPU  #$C000
                BNE   rs_clear
                LDS   #$D000
                LDA   #PCR_ZERO         ; hold the beam at the centre
                STA   <VIA_PCR
                LDA   #$9F              ; port B: bit 5 (comparator) in, the rest out
                STA   <VIA_DDRB
                LDA   #$FF
                STA   <VIA_DDRA
                LDA   #ACR_VG
                STA   <VIA_ACR
                LDA   #PB_IDLE
                STA   <VIA_ORB
                CLR   <VIA_SR
                LDA   #$7F
                STA   <VIA_IER          ; no interrupt sources
                STA   <VIA_IFR
                LDA   #SCALE_POS
                JSR   vg_set_scale
                JSR   snd_init
                LDD   #$ACE1
                STD   rnd
                LDD   #$FFFF            ; no number shown yet
                STD   score_cache
                STD   hi_cache
                STD   pts_cache
                JSR   hs_init
                JSR   cart_check
                CMPA  #1
                BNE   rs_game
                LDA   #MODE_BOOT        ; a cartridge: its title first
                STA   mode
                LDA   #BOOT_FRAMES
                STA   boot_left
                BRA   rs_frame
rs_game         LSRA                    ; 2: one that is not for this ROM
                STA   cart_bad
                JSR   title_enter
rs_frame        LDD   #FRAME_CYCLES     ; the start-up is a frame of its own
                STB   <VIA_T2CL
                STA   <VIA_T2CH
                JMP   frame_wait

; ---------------------------------------------------------------- frame
; One frame: start the frame timer, read the controls, run the mode,
; feed the sound generator, then wait for the timer in frame_wait.
frame_start
                LDD   #FRAME_CYCLES
                STB   <VIA_T2CL
                STA   <VIA_T2CH         ; load and start; clears the T2 flag
                JSR   input_read
                JSR   vg_zero_ref
                LDD   frame_count
                ADDD  #1
                STD   frame_count
                LDA   reset_frames
                INCA
                BEQ   fs_sat
                STA   reset_frames
fs_sat          INC   game_time
                LDA   mode
                CMPA  #MODE_PLAY
                BEQ   fs_play
                CMPA  #MODE_TEST
                BEQ   fs_test
                CMPA  #MODE_CART
                BEQ   fs_cart
                CMPA  #MODE_BOOT
                BEQ   fs_boot
                JSR   title_frame
                BRA   fs_sound
fs_play         JSR   play_frame
                BRA   fs_sound
fs_test         JSR   test_frame
fs_sound        JSR   snd_frame
                JMP   frame_wait
fs_boot         JSR   boot_frame
                BRA   fs_sound
fs_cart         RTS                     ; back to the cartridge's ex_frame call

; ex_frame_r: the cartridge's frame ends here: its sound is sent, the
; frame waited out in frame_wait, and frame_start returns to the caller
; with the next frame begun.
ex_frame_r
                JSR   snd_frame
                JMP   frame_wait

; ---------------------------------------------------------------- cartridge
; cart_check: is there a cartridge, and is it one for this ROM? A slot
; that reads 0 in all of the header's 16 bytes is empty. Out: A = 0 empty,
; 1 a valid cartridge, 2 one that breaks a rule of the header.
cart_check
                LDX   #0
cc_empty        LDA   ,X+
                BNE   cc_some
                CMPX  #CART_TITLE
                BNE   cc_empty
                CLRA
                RTS
cc_some         LDD   CART_MAGIC
                CMPD  #$474C            ; "GL"
                BNE   cc_bad
                LDD   CART_MAGIC+2
                CMPD  #$4F57            ; "OW"
                BNE   cc_bad
                LDD   CART_FORMAT       ; format, table version needed
                CMPA  #CART_FORMAT_1
                BNE   cc_bad
                CMPB  #EX_TABLE_VERSION
                BHI   cc_bad
                LDD   CART_RAM_SIZE
                CMPD  #CART_RAM_MAX
                BHI   cc_bad
                LDX   #CART_TITLE       ; 1-24 characters, then 0
cc_title        LDA   ,X+               ; (afterglow-cart has checked the
                BEQ   cc_tend           ; characters; others draw as spaces)
                CMPX  #CART_TITLE+CART_TITLE_MAX+1
                BNE   cc_title
                BRA   cc_bad
cc_tend         CMPX  #CART_TITLE+2
                BLO   cc_bad
                LDD   CART_LENGTH       ; even, at most the whole cartridge area
                BITB  #1
                BNE   cc_bad
                CMPD  #$8000
                BHI   cc_bad
                LDD   CART_ENTRY        ; past the title, inside the length
                PSHS  X
                CMPD  ,S++
                BLO   cc_bad
                CMPD  CART_LENGTH
                BHS   cc_bad
                LDX   #0                ; every word adds up to 0
                LDD   #0
cc_sum          ADDD  ,X++
                CMPX  CART_LENGTH
                BNE   cc_sum
                CMPD  #0
                BNE   cc_bad
                LDA   #1
                RTS
cc_bad          LDA   #2
                RTS

; boot_frame: the cartridge's title in the middle of the screen, then the
; cartridge starts.
boot_frame
                DEC   boot_left
                BEQ   cart_start
                JSR   vg_begin
                LDA   #BRI_FULL
                JSR   vg_bright
                LDA   #SCALE_TEXT
                JSR   vg_set_scale
                LDX   #CART_TITLE
                CLRB
bf_len          TST   B,X
                BEQ   bf_at
                INCB
                BRA   bf_len
bf_at           LDA   #15               ; 7.5 units a character: centred at
                MUL                     ; X = -15 x length / 4
                LSRA
                RORB
                LSRA
                RORB
                NEGB
                CLRA
                JSR   print_at
                JMP   vg_end

; cart_start: the machine as docs/cartridge-kit.md promises it, then the
; cartridge's entry. The cartridge's RAM is cleared, the executive's keeps
; what it needs; a frame begins as ex_frame would begin it.
cart_start
                LDS   #$D000
                LDU   #$D000
                LDD   #0
                LDX   #0
                LDY   #0
cs_clear        PSHU  D,X,Y
                CMPU  #CART_RAM
                BNE   cs_clear
                STD   frame_count
                LDA   #MODE_CART
                STA   mode
                LDA   #SCALE_POS
                JSR   vg_set_scale
                JSR   snd_init
                LDD   #FRAME_CYCLES
                STB   <VIA_T2CL
                STA   <VIA_T2CH
                JSR   input_read
                JSR   vg_zero_ref
                ORCC  #$50
                JMP   [CART_ENTRY]
