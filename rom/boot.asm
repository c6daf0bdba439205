; The start-up and the frame: reset, the look at the cartridge slot
; (cart.asm), the frame loop that runs the current mode. Part of the
; system ROM (main.asm).

; ---------------------------------------------------------------- reset
reset
                LDA   #$D0
                TFR   A,DP
                LDU   #$D000            ; clear all RAM, 16 bytes a pass
                LDD   #0
                TFR   D,X
                TFR   D,Y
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
rs_game         STA   cart_bad          ; 0 none, or the rule its header breaks
                JSR   title_enter
rs_frame        LDD   #FRAME_CYCLES     ; the start-up is a frame of its own
                STB   <VIA_T2CL
                STA   <VIA_T2CH
                JMP   frame_wait

; ---------------------------------------------------------------- frame
; One frame: start the frame timer, read the controls (which loads the
; zero reference too), run the mode,
; feed the sound generator, then wait for the timer in frame_wait.
frame_start
                LDD   #FRAME_CYCLES
                STB   <VIA_T2CL
                STA   <VIA_T2CH         ; load and start; clears the T2 flag
                JSR   input_read        ; and the zero reference loaded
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
