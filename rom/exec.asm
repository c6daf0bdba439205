; The executive's routines: drawing, text, input, utilities, sound.
; Part of the system ROM (main.asm); rom/README.md lists them.

; ================================================================ drawing
; The beam is steered as the hardware wants it: rates on the DAC, the Y
; rate and zero reference through the multiplexer's sample/holds, ramps
; timed by timer 1 on PB7, BLANK from the shift register, ZERO on CA2.

; vg_zero_ref: load the zero reference (DAC 128): after the controls are
; read (input_read ends here).
vg_zero_ref
                CLR   <VIA_ORA
                LDA   #PB_ZREF
                STA   <VIA_ORB
                LDA   #PB_IDLE
                STA   <VIA_ORB
                RTS

; vg_restart: vg_end, then vg_begin: the beam back at the exact centre
; between two objects.
vg_restart
                BSR   vg_end
; vg_begin: beam to the centre and ZERO released; ready to draw.
vg_begin
                LDA   #PB_IDLE          ; a port write while ZERO holds centres the beam
                STA   <VIA_ORB
                LDA   #PCR_RUN
                STA   <VIA_PCR
                LDA   #PB_DRAW
                STA   <VIA_ORB
                RTS

; vg_end: let the last line close, then ZERO and RAMP released.
vg_end
                NOP
                NOP
                LDA   #PCR_ZERO
                STA   <VIA_PCR
                LDA   #PB_IDLE
                STA   <VIA_ORB
                RTS

; vg_set_scale: A = ramp length - 1 in cycles for the strokes that follow.
vg_set_scale
                STA   vg_scale_v
                STA   <VIA_T1CL
                RTS

; vg_bright: A = brightness $00-$7F for the lines that follow.
vg_bright
                STA   <VIA_ORA
                LDA   #PB_MUX_BRI
                STA   <VIA_ORB
                LDA   #PB_DRAW
                STA   <VIA_ORB
                RTS

; vg_move: move without light. A = Y rate, B = X rate (signed).
vg_move
                STA   <VIA_ORA          ; Y rate on the DAC ...
                CLR   <VIA_ORB          ; ... into the Y sample/hold
                LDA   #PB_DRAW
                STA   <VIA_ORB
                STB   <VIA_ORA          ; X rate straight into the X integrator
                CLR   <VIA_T1CH         ; go: the ramp runs scale + 1 cycles
                LDA   #IFR_T1
vgm_wait        BITA  <VIA_IFR
                BEQ   vgm_wait
                RTS

; vg_draw: a lit stroke. A = Y rate, B = X rate (signed).
vg_draw
                STA   <VIA_ORA
                CLR   <VIA_ORB
                LDA   #PB_DRAW
                STA   <VIA_ORB
                STB   <VIA_ORA
                LDA   #$FF
                STA   <VIA_SR           ; beam on
                CLR   <VIA_T1CH
                LDA   #IFR_T1
vgd_wait        BITA  <VIA_IFR
                BEQ   vgd_wait
                CLR   <VIA_SR           ; beam off: the line closes on the next cycle
                RTS

; vg_dot: a dot where the beam stands.
vg_dot
                LDA   #$FF
                STA   <VIA_SR
                NOP
                CLR   <VIA_SR
                RTS

; vg_moveto: from the centre to A = Y, B = X in units of 128 beam units;
; keeps the current scale for what follows.
vg_moveto
                PSHS  A
                LDA   #SCALE_POS
                STA   <VIA_T1CL
                PULS  A
                BSR   vg_move
                LDA   vg_scale_v
                STA   <VIA_T1CL
                RTS

; vg_list: draw the vector list at X: entries (flag, Y rate, X rate), flag
; $00 move, $80 draw, $01 ends the list. The flag is also the port B value
; that puts the Y rate into its sample/hold, so one STD sets both ports.
; Out: X just past the end marker, where a list that follows begins.
vg_list
                LDD   ,X++              ; A = flag, B = Y rate
                BITA  #$01
                BNE   vl_done
                STD   <VIA_ORB          ; multiplexer on channel 0, Y rate on the DAC
                TSTA
                BMI   vl_draw
                LDA   #PB_DRAW
                LDB   ,X+
                STD   <VIA_ORB          ; multiplexer off, X rate on the DAC
                CLR   <VIA_T1CH
                LDA   #IFR_T1
vl_wm           BITA  <VIA_IFR
                BEQ   vl_wm
                BRA   vg_list
vl_draw         LDA   #PB_DRAW
                LDB   ,X+
                STD   <VIA_ORB
                LDA   #$FF
                STA   <VIA_SR           ; beam on
                CLR   <VIA_T1CH
                LDA   #IFR_T1
vl_wd           BITA  <VIA_IFR
                BEQ   vl_wd
                CLR   <VIA_SR           ; beam off
                BRA   vg_list
vl_done         LEAX  -1,X              ; the marker was read as a word
                RTS

; vg_list8: vg_list for ramps of exactly 8 cycles (scale 7, the small
; text): the instructions after the start of the ramp outlast it, so no
; polling is needed.
vg_list8
                LDD   ,X++
                BITA  #$01
                BNE   vl8_done
                STD   <VIA_ORB
                TSTA
                BMI   vl8_draw
                LDA   #PB_DRAW
                LDB   ,X+
                STD   <VIA_ORB
                CLR   <VIA_T1CH         ; 6 cycles, then 3 + 8 before the
                BRA   vg_list8          ; next port write: the ramp is over
vl8_draw        LDA   #PB_DRAW
                LDB   ,X+
                STD   <VIA_ORB
                LDA   #$FF
                STA   <VIA_SR
                CLR   <VIA_T1CH         ; 6 cycles of ramp ...
                NOP                     ; ... and 2 more: the ramp is over
                CLR   <VIA_SR
                BRA   vg_list8
vl8_done        RTS

; ---------------------------------------------------------------- text
; text_at: X = string, A = Y, B = X: recentre the beam and print there.
text_at
                PSHS  A,B
                JSR   vg_restart
                PULS  A,B
; print_at: X = zero-terminated string, A = Y, B = X (units), at the
; current scale. The beam must be released (vg_begin).
print_at
                BSR   vg_moveto
; print_str: X = zero-terminated string, drawn from the beam's position.
; Out: X past the terminator.
print_str
                LDB   ,X+
                BEQ   ps_end
                PSHS  X
                SUBB  #$20
                BLO   ps_blank
                CMPB  #$3A
                BLS   ps_ok
ps_blank        CLRB
ps_ok           LDX   #font_table
                ASLB
                ABX
                LDX   ,X
                LDA   vg_scale_v
                CMPA  #SCALE_TEXT
                BNE   ps_slow
                BSR   vg_list8
                PULS  X
                BRA   print_str
ps_slow         JSR   vg_list
                PULS  X
                BRA   print_str
ps_end          RTS

; num_str: D = unsigned number; writes five ASCII digits and a 0 to
; numbuf. Out: X = numbuf.
num_str
                LDX   #numbuf
                LDY   #pow10
ns_next         CLR   ,X
ns_sub          SUBD  ,Y
                BLO   ns_under
                INC   ,X
                BRA   ns_sub
ns_under        ADDD  ,Y++
                PSHS  A
                LDA   ,X
                ADDA  #$30
                STA   ,X+
                PULS  A
                CMPY  #pow10_end
                BNE   ns_next
                CLR   ,X
                LDX   #numbuf
                RTS
pow10           FDB   10000,1000,100,10,1
pow10_end

; num_trim: D = unsigned number; X = its digits without leading zeros.
num_trim
                BSR   num_str
nt_loop         LDA   ,X
                CMPA  #$30
                BNE   nt_done
                TST   1,X
                BEQ   nt_done
                LEAX  1,X
                BRA   nt_loop
nt_done         RTS

; num_cached: D = unsigned number, U = a cache (the number shown, then its
; text). The digits are worked out again only when the number has changed.
; Out: X = the digits without leading zeros.
num_cached
                CMPD  ,U
                BEQ   nc_trim
                STD   ,U
                BSR   num_str
                LDB   #6
nc_copy         LDA   ,X+
                STA   2,U
                LEAU  1,U
                DECB
                BNE   nc_copy
                LEAU  -6,U
nc_trim         LEAX  2,U
                BRA   nt_loop

; ================================================================ input
; input_read: buttons from sound register 14 into btn_held / btn_new,
; the joystick by successive approximation into joy_x / joy_y; then the
; zero reference, which the search for the Y pot went through (its
; channel), is loaded again: reading the controls mid-frame (ex_controls)
; leaves the picture where it was.
input_read
                LDA   #14
                STA   <VIA_ORA
                LDA   #PB_LATCH
                STA   <VIA_ORB
                LDA   #PB_IDLE
                STA   <VIA_ORB
                CLR   <VIA_DDRA         ; port A in while the generator drives it
                LDA   #PB_READ
                STA   <VIA_ORB
                LDB   <VIA_ORA
                LDA   #PB_IDLE
                STA   <VIA_ORB
                LDA   #$FF
                STA   <VIA_DDRA
                COMB                    ; 0 = pressed on the wire
                ANDB  #$0F
                LDA   btn_held
                STB   btn_held
                COMA
                ANDA  btn_held
                STA   btn_new
                LDB   #PB_JOY_X
                BSR   joy_axis
                STA   joy_x
                LDB   #PB_JOY_Y
                BSR   joy_axis
                STA   joy_y
                JMP   vg_zero_ref       ; the search loaded it with its trials

; ex_controls_r: the controls read now. Out: A = held, B = newly pressed.
ex_controls_r
                BSR   input_read
                LDD   btn_held
                RTS

; joy_axis: B = port B value selecting the pot's channel. Eight trials
; find the largest t with the DAC at t - 1 still below the pot: t is the
; pot itself (0-255). Each trial is kept as t XOR $80, the signed
; position it stands for; less 1 that is (t - 1) XOR $80, port A's value
; for the DAC at t - 1. Out: A = signed position, pot - 128: 0 gives
; -128, 128 gives 0, 255 gives 127.
joy_axis
                STB   <VIA_ORB
                LDA   #$80              ; t = 0
                STA   joy_r
                LDB   #$80
ja_loop         TFR   B,A
                EORA  joy_r             ; t with this bit set
                PSHS  A
                DECA                    ; the DAC at t - 1
                STA   <VIA_ORA
                LDA   <VIA_ORB
                ANDA  #$20              ; comparator: DAC below the pot
                PULS  A
                BEQ   ja_no
                STA   joy_r
ja_no           LSRB
                BNE   ja_loop
                LDA   joy_r
                RTS

; ================================================================ utilities
; rand: A = next random byte (16-bit LFSR stepped eight times). Keeps B, X, Y.
rand
                PSHS  B
                LDA   #8
                STA   rnd_n
                LDD   rnd
rn_loop         LSRA
                RORB
                BCC   rn_next
                EORA  #$B4
rn_next         DEC   rnd_n
                BNE   rn_loop
                STD   rnd
                TFR   B,A
                PULS  B
                RTS

; smul: D = A * B, both signed. Keeps X, Y.
smul
                PSHS  A,B
                MUL
                TST   ,S
                BPL   sm_1
                SUBA  1,S
sm_1            TST   1,S
                BPL   sm_2
                SUBA  ,S
sm_2            LEAS  2,S
                RTS

; sincos: A = angle 0-63 (taken mod 64); r_sin, r_cos = sine and
; cosine times 127. Keeps X.
sincos
                PSHS  A,X
                BSR   sine_of
                STB   r_sin
                PULS  A
                ADDA  #16
                BSR   sine_of
                STB   r_cos
                PULS  X,PC

; ex_sincos_r: A = angle (mod 64). Out: A = sine, B = cosine, x 127.
ex_sincos_r
                BSR   sincos
                LDD   r_sin
                RTS

; sine_of: A = angle (taken mod 64). Out: B = sine x 127, from the table's
; quarter wave. Uses X.
sine_of
                LDX   #sine_table
                TFR   A,B
                ANDA  #31
                CMPA  #16
                BLS   so_quarter
                NEGA
                ADDA  #32
so_quarter      LDA   A,X
                BITB  #32
                BEQ   so_plus
                NEGA
so_plus         TFR   A,B
                RTS

; rot_tables: for the heading A, the products of the shape coordinates
; (k_values) with its sine and cosine: rt_c[i] = k(i) cos / 128 and
; rt_s[i] = k(i) sin / 128 for i = -7..7 (stored from index -7).
rot_tables
                JSR   sincos
                LDX   #k_values+1
                LDU   #rt_c+8
                LDY   #rt_c+6
                LDA   #7
                STA   cnt
rtb_loop        LDA   ,X
                LDB   r_cos
                BSR   smul
                BSR   div128
                STA   ,U
                NEGA
                STA   ,Y
                LDA   ,X+
                LDB   r_sin
                BSR   smul
                BSR   div128
                STA   15,U
                NEGA
                STA   15,Y
                LEAU  1,U
                LEAY  -1,Y
                DEC   cnt
                BNE   rtb_loop
                CLR   rt_c+7
                CLR   rt_s+7
                RTS

; rot_point: rotate the shape point (r_y, r_x), given as indices -7..7
; into k_values, clockwise by the heading of rot_tables.
; Out: A = Y', B = X' in rates. Keeps X, Y.
rot_point
                LDU   #rt_c+7
                LDB   r_x
                LDA   B,U               ; x cos
                STA   r_ox
                LDB   r_y
                LDA   B,U               ; y cos
                STA   r_acc
                LDU   #rt_s+7
                LDB   r_y
                LDA   B,U               ; y sin
                ADDA  r_ox
                STA   r_ox              ; X' = x cos + y sin
                LDB   r_x
                LDA   r_acc
                SUBA  B,U               ; Y' = y cos - x sin
                LDB   r_ox
                RTS

; div128: A = D / 128, rounded.
div128
                ADDD  #64
                ASLB
                ROLA
                RTS

; abs16: D = |D|.
abs16
                TSTA
                BPL   ab_done
                COMA
                COMB
                ADDD  #1
ab_done         RTS

; ================================================================ sound
; psg_write: sound register A = B. Keeps X, Y.
psg_write
                STA   <VIA_ORA
                LDA   #PB_LATCH
                STA   <VIA_ORB
                LDA   #PB_IDLE
                STA   <VIA_ORB
                STB   <VIA_ORA
                LDA   #PB_WRITE
                STA   <VIA_ORB
                LDA   #PB_IDLE
                STA   <VIA_ORB
                RTS

; snd_init: silence every channel and stop music and effects: the sound
; state from snd_regs to the effects' counters is cleared in one pass
; (main.asm keeps it together), then the mixer set for tones.
snd_init
                LDX   #snd_regs
                LDB   #snd_ram_end-snd_regs
si_clr          CLR   ,X+
                DECB
                BNE   si_clr
                LDA   #$38              ; tones on, noise off, port A in
                STA   snd_mixer
                LDA   #13
                CLRB
                BSR   psg_write         ; envelope held at 0
                JMP   snd_flush

; mus_start: X = table of three (channel data, loudest volume) entries;
; the channels play their lists from the start, looping.
mus_start
                LDY   #mus_chan
                LDA   #3
                STA   cnt
mst_loop        LDD   ,X++
                STD   MC_PTR,Y
                STD   MC_BASE,Y
                LDA   ,X+
                ANDA  #$0F              ; volume 0-15: no more bits than that
                STA   MC_VOL,Y
                LDA   #1
                STA   MC_LEFT,Y
                CLR   MC_NOTE,Y
                LEAY  8,Y
                DEC   cnt
                BNE   mst_loop
                LDA   #1
                STA   mus_on
                LDA   #$38              ; tones only
                STA   snd_mixer
                RTS

; snd_frame: once a frame: advance the music, apply the effects, send
; registers 0-10 and the mixer.
snd_frame
                TST   mus_on
                LBEQ  sf_fx
                LDY   #mus_chan
                LDX   #snd_regs
                CLR   cnt
sf_chan         LDB   cnt               ; an effect holds the channel
                LDU   #sfx_left
                TST   B,U
                BNE   sf_nextch
                LDD   MC_PTR,Y
                BEQ   sf_nextch
                DEC   MC_LEFT,Y
                BNE   sf_vol
                LDU   MC_PTR,Y
sf_fetch        LDA   ,U+
                CMPA  #$FF
                BNE   sf_end
                LDU   MC_BASE,Y
                BRA   sf_fetch
sf_end          CMPA  #$FE              ; a one-shot tune ends here
                BNE   sf_note
                CLR   MC_NOTE,Y
                CLR   MC_PTR,Y
                CLR   MC_PTR+1,Y
                BRA   sf_vol
sf_note         STA   MC_NOTE,Y
                LDB   ,U+
                STB   MC_LEFT,Y
                STU   MC_PTR,Y
                CLR   MC_AGE,Y
                TSTA
                BEQ   sf_vol
                DECA                    ; note 1-48: octave and semitone
                LDB   #5                ; the table holds periods x 32
sf_oct          CMPA  #12
                BLO   sf_semi
                SUBA  #12
                INCB                    ; an octave up halves the period
                BRA   sf_oct
sf_semi         ASLA
                LDU   #note_periods
                LEAU  A,U
                PSHS  B
                LDD   ,U
sf_shift        LSRA
                RORB
                DEC   ,S                ; keeps the carry: the last bit out
                BNE   sf_shift
                ADCB  #0                ; rounds
                ADCA  #0                ; A = coarse, B = fine
                LEAS  1,S
                PSHS  X
                PSHS  B
                LDB   cnt
                ASLB
                ABX
                PULS  B
                STB   ,X                ; fine tune register
                STA   1,X               ; coarse tune register
                PULS  X
sf_vol          LDA   MC_NOTE,Y
                BEQ   sf_silent
                LDA   MC_AGE,Y          ; volume falls a step every 4 frames
                LSRA
                LSRA
                NEGA
                ADDA  MC_VOL,Y
                BGE   sf_setv
sf_silent       CLRA
sf_setv         LDB   cnt
                PSHS  X
                ABX
                STA   8,X
                PULS  X
                INC   MC_AGE,Y
                BNE   sf_nextch
                DEC   MC_AGE,Y
sf_nextch       LEAY  8,Y
                INC   cnt
                LDA   cnt
                CMPA  #3
                LBNE  sf_chan
sf_fx           LDX   #sfx_left         ; the table's effects
                CLRA
sfe_loop        LDB   ,X
                BEQ   sfe_next
                DECB
                STB   ,X
                BNE   sfe_on
                BSR   sfx_off           ; its last frame has sounded
                BRA   sfe_next
sfe_on          LDB   3,X               ; the volume, a step down every decay frames
                CMPB  #16
                BEQ   sfe_set
                TST   6,X
                BEQ   sfe_set
                DEC   9,X
                BNE   sfe_set
                LDB   6,X
                STB   9,X
                LDB   3,X
                BEQ   sfe_set
                DECB
                STB   3,X
sfe_set         LDU   #snd_regs+8
                LDB   3,X
                STB   A,U
sfe_next        LEAX  1,X
                INCA
                CMPA  #3
                BNE   sfe_loop
                LDA   mode              ; MOONDROP's own sounds
                CMPA  #MODE_CART
                BHS   sf_send
                JSR   game_sound
sf_send         JMP   snd_flush

; sfx_off: A = channel 0-2: its effect stops, the channel is silent and
; back to a tone without noise; another A does nothing. Keeps A, X.
sfx_off
                CMPA  #3
                BHS   so_done
                LDU   #sfx_left
                CLR   A,U
                LDU   #snd_regs+8
                CLR   A,U
                LDU   #ch_bits
                LDB   A,U               ; the channel's tone bit ...
                PSHS  B
                ASLB                    ; ... and its noise bit, 3 up
                ASLB
                ASLB
                ORB   snd_mixer         ; noise off
                COM   ,S
                ANDB  ,S+               ; tone on
                STB   snd_mixer
so_done         RTS
ch_bits         FCB   $01,$02,$04

; snd_flush: send registers 0-10 and the mixer from snd_regs / snd_mixer.
snd_flush
                LDX   #snd_regs
                CLRA
sfl_loop        LDB   ,X+
                PSHS  A
                JSR   psg_write
                PULS  A
                INCA
                CMPA  #7
                BNE   sfl_skip
                INCA                    ; register 7 comes from snd_mixer
                LEAX  1,X
sfl_skip        CMPA  #11
                BNE   sfl_loop
                LDA   #7
                LDB   snd_mixer
                JMP   psg_write




; clamp8: D signed. Out: B = D held within -127..127.
clamp8
                CMPD  #127
                BLE   cl_low
                LDB   #127
                RTS
cl_low          CMPD  #-127
                BGE   cl_done
                LDB   #-127
cl_done         RTS
