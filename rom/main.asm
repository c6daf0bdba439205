; ======================================================================
; The open system ROM: the executive and the built-in game MOONDROP.
;
; 8,192 bytes at $E000-$FFFF. Assembled at build time by afterglow-asm.
; rom/README.md documents every routine and the RAM map.
;
; Conventions: DP stays $D0 (the VIA page) everywhere, so `<VIA_xxx`
; is a two-byte direct access; RAM variables use extended addressing.
; Interrupts stay masked: the executive polls the VIA.
; ======================================================================

; ---------------------------------------------------------------- VIA
VIA_ORB         EQU   $D000     ; port B: multiplexer, sound bus, comparator, RAMP
VIA_ORA         EQU   $D001     ; port A: DAC and sound generator data bus
VIA_DDRB        EQU   $D002
VIA_DDRA        EQU   $D003
VIA_T1CL        EQU   $D004     ; timer 1 low latch: the ramp length (scale)
VIA_T1CH        EQU   $D005     ; timer 1 high: starts a ramp
VIA_T2CL        EQU   $D008
VIA_T2CH        EQU   $D009     ; timer 2 high: starts the frame timer
VIA_SR          EQU   $D00A     ; shift register: BLANK on CB2
VIA_ACR         EQU   $D00B
VIA_PCR         EQU   $D00C     ; CA2: ZERO
VIA_IFR         EQU   $D00D
VIA_IER         EQU   $D00E

IFR_T1          EQU   $40
IFR_T2          EQU   $20

; Port B values. Bit 0 = multiplexer off, bits 2-1 = channel, bits 4-3 =
; sound bus (00 idle, 01 read, 10 write, 11 latch), bit 7 = RAMP released.
PB_IDLE         EQU   $81       ; nothing drawn: RAMP released, mux off, bus idle
PB_DRAW         EQU   $01       ; drawing: RAMP enabled, mux off
PB_MUX_Y        EQU   $00       ; channel 0 (Y sample/hold), mux on
PB_MUX_BRI      EQU   $04       ; channel 2 (brightness), mux on
PB_ZREF         EQU   $82       ; channel 1 (zero reference), mux on, RAMP released
PB_JOY_X        EQU   $80       ; channel 0: comparator against the X pot
PB_JOY_Y        EQU   $82       ; channel 1: comparator against the Y pot
PB_LATCH        EQU   $99       ; sound bus: latch a register number
PB_WRITE        EQU   $91       ; sound bus: write the register
PB_READ         EQU   $89       ; sound bus: read the register

PCR_ZERO        EQU   $CC       ; CA2 low: ZERO asserted
PCR_RUN         EQU   $CE       ; CA2 high: ZERO released
ACR_VG          EQU   $98       ; T1 one-shot on PB7, SR out under the system clock, T2 timed
FRAME_CYCLES    EQU   30000     ; 50 frames a second at 1.5 MHz

; ---------------------------------------------------------------- game
MODE_TITLE      EQU   0
MODE_PLAY       EQU   1
MODE_TEST       EQU   2

GS_READY        EQU   0         ; level intro, lander waits at the top
GS_FLY          EQU   1
GS_LANDED       EQU   2
GS_CRASHED      EQU   3
GS_OVER         EQU   4
GS_ENTRY        EQU   5         ; a place in the high-score table: initials asked for

ATTRACT_DELAY   EQU   500       ; title frames without input before the attract mode
ATTRACT_SEED    EQU   $5EED
SCALE_POS       EQU   127       ; positions: one unit = 128 beam units
SCALE_TEXT      EQU   7         ; small text: cell unit 160 beam units
SCALE_BIG       EQU   19        ; title text: cell unit 400 beam units
SCALE_LANDER    EQU   11        ; lander shape: one rate unit = 12 beam units
SCALE_TERRAIN   EQU   31        ; terrain: X rate 64 gives 16 units a segment
BRI_FULL        EQU   $7F
BRI_TEXT        EQU   $6C
BRI_GROUND      EQU   $50
BRI_DIM         EQU   $30
LANDER_FOOT     EQU   6         ; feet below the lander's centre, units
LANDER_HALF     EQU   8         ; feet either side of the centre, units (7.5)
SAFE_VY         EQU   $FF80     ; slowest allowed descent: -0.5 units a frame
SAFE_VX         EQU   $60       ; at most 0.375 units a frame sideways
LY_TOP          EQU   96        ; highest position of the lander
WALL_X          EQU   127-LANDER_HALF ; furthest the lander goes sideways
BOUNCE_VY       EQU   $FF00     ; up to 1 unit a frame down a pad bounces; faster crashes
LOW_FUEL        EQU   200       ; below this the gauge blinks and a beep warns
ZOOM_NEAR       EQU   40        ; units of the lander's middle over the ground to zoom in
ZOOM_ONE        EQU   32        ; view scale in 32nds: as it is
ZOOM_MAX        EQU   64        ; twice as large
ZT_LEFT         EQU   -120      ; a zoomed landscape is cut at these screen X
ZT_RIGHT        EQU   120
HS_SIZE         EQU   6         ; a high-score entry: score, three initials, 0
HS_COUNT        EQU   5
TABLE_FROM      EQU   250       ; title frames before the high-score table shows
ENTRY_FRAMES    EQU   750       ; initials entry waits this long without input

; ================================================================ RAM
                ORG   $C800
frame_count     RMB   2         ; frames since reset
game_time       RMB   1         ; frames since the game began, wraps
reset_frames    RMB   1         ; frames since reset, stops at 255
mode            RMB   1         ; MODE_xxx
btn_held        RMB   1         ; buttons 1-4 held now (bits 0-3, 1 = held)
btn_new         RMB   1         ; buttons pressed this frame
joy_x           RMB   1         ; joystick, signed: -128 left .. 126 right
joy_y           RMB   1         ; joystick, signed: -128 down .. 126 up
joy_r           RMB   1         ; successive approximation result
rnd             RMB   2         ; random generator state, never 0
rnd_n           RMB   1
vg_scale_v      RMB   1         ; current drawing scale (timer 1 latch low)
numbuf          RMB   6         ; number printing: five digits and a 0
tmp0            RMB   1
tmp1            RMB   1
tmp2            RMB   1
tmp3            RMB   1
cnt             RMB   1
title_idle      RMB   2         ; title frames without a button
attract         RMB   1         ; 1 while the game plays itself
attract_time    RMB   2         ; frames left in the attract game
score           RMB   2
hiscore         RMB   2
lives           RMB   1
level           RMB   1
gravity         RMB   1         ; downward acceleration, 1/256 units a frame a frame
fuel            RMB   2
gstate          RMB   1         ; GS_xxx
gtimer          RMB   1         ; frames left in the current state
lx              RMB   2         ; lander X, 8.8 units, signed
ly              RMB   2         ; lander Y, 8.8 units, signed, up positive
lvx             RMB   2         ; velocities, 8.8 units a frame
lvy             RMB   2
lang            RMB   1         ; heading 0-63, 0 = up, clockwise
ctl_rot         RMB   1         ; -1, 0, +1
ctl_thrust      RMB   1         ; 0 or 1
thrusting       RMB   1         ; thrust applied this frame
last_points     RMB   2         ; points of the last landing
last_mult       RMB   1
crash_x         RMB   1
crash_y         RMB   1
target_x        RMB   1         ; attract mode: the pad it aims for
terrain         RMB   17        ; heights of the 17 terrain points, units
padmul          RMB   16        ; score multiplier of each segment, 0 = rough
r_sin           RMB   1         ; rotation in progress
r_cos           RMB   1
r_y             RMB   1
r_x             RMB   1
r_ox            RMB   1
r_py            RMB   1
r_px            RMB   1             ; (r_py, r_px) are read as one word
bl_angle        RMB   1             ; heading of the cached body, +$40; 0 = none
bl_tail         RMB   2             ; end of the cached body in lander_buf
bl_pos          RMB   2             ; rotated position at that end
r_ny            RMB   1
r_nx            RMB   1
r_acc           RMB   2
rt_c            RMB   15            ; rotation products, cosine (rot_tables)
rt_s            RMB   15            ; rotation products, sine
test_time       RMB   1         ; test screen: frames on the current tone
test_chan       RMB   1
snd_regs        RMB   11        ; sound registers 0-10 as sent each frame
snd_mixer       RMB   1         ; register 7
mus_on          RMB   1         ; title music playing
sfx_boom        RMB   1         ; frames left of the explosion
mus_chan        RMB   24        ; three channels of 8 bytes (see MC_xxx)
text_buf        RMB   4
score_cache     RMB   8         ; num_cached: the score shown and its digits
hi_cache        RMB   8         ; the same for the high score
lander_buf      RMB   96        ; the rotated lander as a vector list
zoom            RMB   1         ; view scale, 32nds (ZOOM_ONE as is .. ZOOM_MAX)
zoom_ls         RMB   1         ; the lander's ramp at that scale (scale 11 as is)
zoom_move       RMB   1         ; 1 while the scale is changing
zt_l            RMB   1         ; world X of the zoomed view's left edge
zt_r            RMB   1         ; and its right edge
zt_i0           RMB   1         ; the first terrain point in the zoomed view
zt_i1           RMB   1         ; the last
zt_x            RMB   1         ; screen X of the point the beam is at
zt_y            RMB   2         ; its screen Y (units, then 32nds of a unit)
zt_y0           RMB   2         ; screen Y of the first point (units)
zr_l            RMB   2         ; zoom_rel: the lander's coordinate, 16 bits
shown_pts       RMB   2         ; the landing's points counted up so far
count_step      RMB   2         ; points added a frame while counting
sfx_vol         RMB   1         ; beep on channel B: volume now, falls 1 a frame
sfx_per         RMB   2         ; its tone period
hs_table        RMB   HS_COUNT*HS_SIZE ; best first: score (2), initials (3), 0
ent_rank        RMB   1         ; the entry being named, 0-4
ent_pos         RMB   1         ; the initial being chosen, 0-2
ent_rep         RMB   1         ; frames before a held joystick steps again
ent_time        RMB   2         ; frames left without input before the entry closes
pts_cache       RMB   8         ; num_cached: the landing's points shown
pad_lx          RMB   16        ; at a pad's first segment: its label's X
hs_rows         RMB   HS_COUNT*12 ; the table as text: "1 ABC  1234", 0
ram_end

MC_PTR          EQU   0         ; next (note, frames) pair, 0 = channel silent
MC_BASE         EQU   2         ; where the tune loops to
MC_LEFT         EQU   4         ; frames left of the current note
MC_AGE          EQU   5         ; frames since the note began
MC_NOTE         EQU   6         ; current note, 0 = rest
MC_VOL          EQU   7         ; the channel's loudest volume

; ================================================================ code
                ORG   $E000
                SETDP $D0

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
                JSR   title_enter
                LDD   #FRAME_CYCLES     ; the start-up is a frame of its own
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
                JSR   title_frame
                BRA   fs_sound
fs_play         JSR   play_frame
                BRA   fs_sound
fs_test         JSR   test_frame
fs_sound        JSR   snd_frame
                JMP   frame_wait

; ================================================================ drawing
; The beam is steered as the hardware wants it: rates on the DAC, the Y
; rate and zero reference through the multiplexer's sample/holds, ramps
; timed by timer 1 on PB7, BLANK from the shift register, ZERO on CA2.

; vg_zero_ref: load the zero reference (DAC 128) once a frame.
vg_zero_ref
                CLR   <VIA_ORA
                LDA   #PB_ZREF
                STA   <VIA_ORB
                LDA   #PB_IDLE
                STA   <VIA_ORB
                RTS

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
; Out: X past the end marker.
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
vl_done         RTS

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

; print_num_at: D = number, printed as five digits at Y = tmp0, X = tmp1.
print_num_at
                JSR   num_str
                LDA   tmp0
                LDB   tmp1
                BRA   print_at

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
; the joystick by successive approximation into joy_x / joy_y.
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
                LDA   #PB_IDLE
                STA   <VIA_ORB
                RTS

; joy_axis: B = port B value selecting the pot's channel. Eight trials
; find the largest DAC value below the pot. Out: A = signed position.
joy_axis
                STB   <VIA_ORB
                CLR   joy_r
                LDB   #$80
ja_loop         TFR   B,A
                ORA   joy_r
                PSHS  A
                EORA  #$80              ; port A is the DAC value less 128
                STA   <VIA_ORA
                LDA   <VIA_ORB
                ANDA  #$20              ; comparator: DAC below the pot
                PULS  A
                BEQ   ja_no
                STA   joy_r
ja_no           LSRB
                BNE   ja_loop
                LDA   joy_r
                EORA  #$80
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

; sincos: A = angle 0-63; r_sin, r_cos = sine and cosine times 127.
sincos
                LDX   #sine_table
                ANDA  #63
                LDB   A,X
                STB   r_sin
                ADDA  #16
                ANDA  #63
                LDB   A,X
                STB   r_cos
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

; snd_init: silence every channel and stop music and effects.
snd_init
                LDX   #snd_regs
                LDB   #11
si_clr          CLR   ,X+
                DECB
                BNE   si_clr
                LDA   #$38              ; tones on, noise off, port A in
                STA   snd_mixer
                CLR   mus_on
                CLR   sfx_boom
                CLR   sfx_vol
                LDX   #mus_chan
                LDB   #24
si_clr2         CLR   ,X+
                DECB
                BNE   si_clr2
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
                BEQ   sf_fx
                LDY   #mus_chan
                LDX   #snd_regs
                CLR   cnt
sf_chan         LDD   MC_PTR,Y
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
                LDU   #note_periods
                ASLA
                LDD   A,U               ; A = coarse, B = fine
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
                BNE   sf_chan
sf_fx           LDA   sfx_vol           ; the beep on channel B
                BEQ   sf_boom
                DECA
                STA   sfx_vol
                STA   snd_regs+9
                LDD   sfx_per
                STB   snd_regs+2
                STA   snd_regs+3
sf_boom         LDA   sfx_boom
                BEQ   sf_thrust
                DECA
                STA   sfx_boom
                LDA   #$10              ; channel C follows the envelope
                STA   snd_regs+10
                LDA   #$1C              ; noise on C, tones A and B on
                STA   snd_mixer
                BRA   sf_send
sf_thrust       TST   mus_on
                BNE   sf_send
                LDA   mode              ; the engine noise belongs to play
                CMPA  #MODE_PLAY
                BNE   sf_send
                LDA   #$3C              ; tone C off, noise off
                STA   snd_mixer
                CLR   snd_regs+10
                TST   thrusting
                BEQ   sf_send
                LDA   #$1C              ; noise on C for the engine
                STA   snd_mixer
                LDA   #12
                STA   snd_regs+6
                LDA   game_time
                ANDA  #3
                ADDA  #8
                STA   snd_regs+10
sf_send         BSR   snd_flush
                RTS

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

; sfx_beep: A = loudest volume (0-15), X = tone period: a beep on
; channel B that fades a step a frame (a tick, a thud, a warning).
sfx_beep
                STA   sfx_vol
                STX   sfx_per
                RTS

; sfx_explode: the crash: noise on channel C under a long falling envelope.
sfx_explode
                LDA   #6
                LDB   #31
                STB   snd_regs+6
                JSR   psg_write
                LDA   #11
                CLRB
                JSR   psg_write
                LDA   #12
                LDB   #$30
                JSR   psg_write
                LDA   #13
                CLRB                    ; one fall, then hold at 0
                JSR   psg_write
                LDA   #100
                STA   sfx_boom
                RTS

; ================================================================ title
; title_enter: the title screen with its music; new scenery.
title_enter
                LDA   #MODE_TITLE
                STA   mode
                CLR   attract
                LDD   #0
                STD   title_idle
                JSR   snd_init
                JSR   zoom_reset
                LDA   #1
                STA   level
                JSR   terrain_new
                CLR   lang              ; the title's lander, upright, flame lit
                LDA   #1
                STA   thrusting
                JSR   build_lander
                LDX   #tune_title
                JMP   mus_start

; title_frame: buttons 1 and 4 held in the first second open the test
; screen; afterwards a button starts a game; idle, the attract mode.
title_frame
                LDA   reset_frames
                CMPA  #50
                BHI   tf_ready
                LDA   btn_held
                ANDA  #$09
                CMPA  #$09
                BNE   tf_draw
                JMP   test_enter
tf_ready        LDA   btn_new
                BEQ   tf_idle
                JMP   player_start
tf_idle         LDD   title_idle
                ADDD  #1
                STD   title_idle
                CMPD  #ATTRACT_DELAY
                BLO   tf_draw
                JMP   attract_start
tf_draw         JSR   rand              ; keeps the games that follow apart
                LDD   title_idle        ; the table's lines, one a frame,
                SUBD  #TABLE_FROM-HS_COUNT ; just before it shows
                BLO   tf_phase
                CMPD  #HS_COUNT
                BHS   tf_phase
                TFR   B,A
                JSR   hs_row
tf_phase        LDD   title_idle        ; the second half of the wait shows
                CMPD  #TABLE_FROM       ; the high-score table instead
                BLO   tf_scene
                JSR   draw_title_name
                JMP   draw_table
tf_scene        JSR   draw_terrain
                JSR   draw_stars
                LDA   frame_count+1     ; a lander hovers under the name,
                LSRA                    ; bobbing a unit every 16 frames;
                LSRA                    ; upright, so its turned shape
                LSRA                    ; (made in title_enter) is reused
                LSRA
                ANDA  #3
                SUBA  #11
                CLRB
                STD   ly
                STB   lx
                STB   lx+1
                JSR   draw_lander
                JSR   draw_title_name
                JSR   vg_begin
                LDA   #BRI_TEXT
                JSR   vg_bright
                LDA   #SCALE_TEXT
                JSR   vg_set_scale
                LDX   #str_press
                LDA   #30
                LDB   #-51
                JSR   text_at
                LDX   #str_high
                LDA   #6
                LDB   #-36
                JSR   text_at
                LDD   hiscore
                LDU   #hi_cache
                JSR   num_cached
                JSR   print_str
                JMP   vg_end

; draw_title_name: MOONDROP in large letters at the top.
draw_title_name
                JSR   vg_begin
                LDA   #BRI_FULL
                JSR   vg_bright
                LDA   #SCALE_BIG
                JSR   vg_set_scale
                LDX   #str_title
                LDA   #70
                LDB   #-72
                JSR   print_at
                JMP   vg_end

; draw_table: the high-score table under the name: a heading, then
; rank, initials and score of the five best, from the text hs_row made.
draw_table
                JSR   vg_begin
                LDA   #BRI_FULL
                JSR   vg_bright
                LDA   #SCALE_TEXT
                JSR   vg_set_scale
                LDX   #str_table
                LDA   #44
                LDB   #-41
                JSR   print_at
                LDA   #BRI_TEXT
                JSR   vg_bright
                LDA   #26
                STA   tmp2              ; the row's Y
                LDX   #hs_rows
dtb_row         LDA   tmp2
                LDB   #-45
                JSR   text_at           ; X past the row's 0: the next row
                LDA   tmp2
                SUBA  #14
                STA   tmp2
                CMPX  #hs_rows+HS_COUNT*12
                BNE   dtb_row
                JMP   vg_end

; hs_row: A = a place 0-4: its line of the table as text in hs_rows, the
; score right-aligned. One a frame before the table shows, as numbers
; take time to convert.
hs_row
                PSHS  A
                LDB   #12
                MUL
                LDU   #hs_rows
                LEAU  D,U               ; the row's text
                LDA   ,S
                LDB   #HS_SIZE
                MUL
                LDY   #hs_table
                LEAY  D,Y               ; the entry
                PULS  A
                ADDA  #'1
                STA   ,U
                LDA   #$20
                STA   1,U
                STA   5,U
                LDD   2,Y
                STD   2,U
                LDA   4,Y
                STA   4,U
                LDD   ,Y
                JSR   num_str           ; X = five digits
                LEAU  6,U
                LDB   #5
hr_copy         LDA   ,X+
                STA   ,U+
                DECB
                BNE   hr_copy
                CLR   ,U
                LEAU  -5,U
                LDB   #4                ; leading zeros become spaces
hr_lead         LDA   ,U
                CMPA  #'0
                BNE   hr_done
                LDA   #$20
                STA   ,U+
                DECB
                BNE   hr_lead
hr_done         RTS

; draw_stars: the dots of the sky, a list of (Y, X) moves ended by $80.
draw_stars
                JSR   vg_begin
                LDA   #BRI_TEXT
                JSR   vg_bright
                LDA   #31
                JSR   vg_set_scale
                LDX   #stars
ds_loop         LDA   ,X+
                CMPA  #$01
                BEQ   ds_done
                PSHS  A
                LDD   ,X++
                JSR   vg_move
                PULS  A
                TSTA
                BPL   ds_loop
                JSR   vg_dot
                BRA   ds_loop
ds_done         JMP   vg_end

; text_at: X = string, A = Y, B = X: recentre the beam and print there.
text_at
                PSHS  A,B
                JSR   vg_end
                JSR   vg_begin
                PULS  A,B
                JMP   print_at

; ================================================================ game
player_start
                CLRA
                BRA   game_start
attract_start
                LDD   #ATTRACT_SEED     ; the same demonstration every time
                STD   rnd
                LDA   #1
; game_start: A = 1 for the attract mode. Score 0, three landers, level 1.
game_start
                STA   attract
                CLR   game_time         ; the demonstration's timing starts here
                LDA   #MODE_PLAY
                STA   mode
                JSR   snd_init
                LDD   #0
                STD   score
                LDA   #3
                STA   lives
                LDA   #1
                STA   level
                LDD   #1500             ; the attract game lasts at most 30 s
                STD   attract_time
; new_level: harder gravity, new terrain, a fresh lander.
new_level
                LDA   level
                ADDA  #3
                CMPA  #12
                BLS   nl_grav
                LDA   #12
nl_grav         STA   gravity
                JSR   terrain_new
; new_lander: at the top, drifting towards the middle, tank refilled.
new_lander
                JSR   rand
                ANDA  #63
                ADDA  #32               ; 32-95 units from the middle
                STA   tmp0
                JSR   rand
                LDB   #$40
                TSTA
                BPL   nla_right
                NEG   tmp0              ; start on the left, drift right
                BRA   nla_set
nla_right       LDB   #$C0              ; start on the right, drift left
nla_set         LDA   tmp0
                STA   lx
                CLR   lx+1
                CLRA
                TSTB
                BPL   nla_vx
                LDA   #$FF
nla_vx          STD   lvx
                LDA   #LY_TOP
                STA   ly
                CLR   ly+1
                LDD   #0
                STD   lvy
                CLR   lang
                CLR   thrusting
                LDB   level             ; fuel: 1300 less 100 a level, 500 at least
                LDA   #100
                MUL
                PSHS  D
                LDD   #1300
                SUBD  ,S++
                BCS   nla_minfuel
                CMPD  #500
                BGE   nla_fuel
nla_minfuel     LDD   #500
nla_fuel        STD   fuel
                LDA   #GS_READY
                STA   gstate
                LDA   #75
                STA   gtimer
                JSR   build_lander      ; turned now, not in a busy frame
                JMP   pick_target

; terrain_new: the landscape of the current level, the same in every
; game: the generator starts from a seed made of the level number, and
; the game's own random sequence is put back afterwards. Three flat pads,
; x2 (3-4 segments), x5 (2) and x3 (2-3) from left to right, in a line of
; 16 segments between heights -112 and -24 units; from level 3 on the
; ground between them is twice as rugged.
terrain_new
                LDD   rnd
                PSHS  D
                LDA   level             ; the seed: never 0, as the
                TFR   A,B               ; generator needs
                EORA  #$7A
                EORB  #$3C
                STD   rnd
                LDX   #padmul
                LDB   #16
tn_clr          CLR   ,X+
                DECB
                BNE   tn_clr
                LDX   #padmul
                LDA   #3
                STA   tmp3              ; the x2 pad: 3-4 segments from 1-2
                LDB   #2
                LDA   #1
                JSR   tn_pad
                LDA   #2
                STA   tmp3              ; x5: 2 from 7-8, never wider
                CLR   tmp2
                JSR   rand
                ANDA  #1
                ADDA  #7
                LDB   #5
                JSR   tn_pad_w
                LDA   #2
                STA   tmp3              ; x3: 2-3 from 11-12
                LDB   #3
                LDA   #11
                BSR   tn_pad
                LDA   #$1F              ; the roughness: steps of -15..16,
                LDB   level             ; from level 3 -31..31 units
                CMPB  #3
                BLO   tn_rough
                LDA   #$3F
tn_rough        STA   tmp2
                LSRA
                STA   tmp3
                JSR   rand
                ANDA  #31
                SUBA  #80
                LDX   #terrain
                STA   ,X
                LDY   #padmul
                LDA   #16
                STA   cnt
tn_loop         LDA   ,X
                TST   ,Y+
                BNE   tn_store          ; a pad is flat
                JSR   rand
                ANDA  tmp2
                SUBA  tmp3
                CMPA  #32               ; -31..31: four times a step is a
                BNE   tn_add            ; rate that fits a byte
                CLRA
tn_add          ADDA  ,X
                BVS   tn_low            ; below -128
                CMPA  #-112
                BGE   tn_hi
tn_low          LDA   #-112
tn_hi           CMPA  #-24
                BLE   tn_store
                LDA   #-24
tn_store        STA   1,X
                LEAX  1,X
                DEC   cnt
                BNE   tn_loop
                LDX   #pad_lx           ; where the labels go: under each
                CLRB                    ; pad's middle, less half a digit
tn_label        LDY   #padmul
                LDA   B,Y
                BEQ   tn_lnext
                LEAY  -1,Y
                CMPA  B,Y               ; not a pad's first segment
                BEQ   tn_lnext
                PSHS  B
                JSR   pad_middle
                SUBB  #3
                PULS  A
                STB   A,X
                TFR   A,B
tn_lnext        INCB
                CMPB  #16
                BNE   tn_label
                PULS  D
                STD   rnd
                RTS

; tn_pad: a pad of multiplier B starting at segment A or A + 1 and
; tmp3 or tmp3 + 1 segments wide. X = padmul.
tn_pad
                PSHS  A
                JSR   rand
                ANDA  #1
                STA   tmp2              ; one more segment, or none
                JSR   rand
                ANDA  #1
                ADDA  ,S+
; tn_pad_w: the same from segment A exactly, tmp3 + tmp2 segments wide.
tn_pad_w
                PSHS  A
                LDA   tmp3
                ADDA  tmp2
                STA   cnt
                PULS  A
tp_loop         STB   A,X
                INCA
                DEC   cnt
                BNE   tp_loop
                RTS

; pad_width: B = a pad's first segment. Out: A = its width in segments.
; Keeps B, X.
pad_width
                PSHS  B,X
                LDX   #padmul
                LDA   B,X
                STA   tmp2
                CLRA
pw_loop         INCA
                INCB
                CMPB  #16
                BEQ   pw_done
                PSHS  A
                LDA   B,X
                CMPA  tmp2
                PULS  A
                BEQ   pw_loop
pw_done         PULS  B,X,PC

; ground_at: A = X (units). Out: A = ground height there (units),
; B = segment 0-15. Uses tmp2, tmp3.
ground_at
                ADDA  #128              ; 0-255 across the field
                TFR   A,B
                ANDB  #15
                STB   tmp2
                LSRA
                LSRA
                LSRA
                LSRA
                STA   tmp3
                LDX   #terrain
                LEAX  A,X
                LDA   1,X
                SUBA  ,X
                LDB   tmp2
                JSR   smul
                ASRA                    ; / 16
                RORB
                ASRA
                RORB
                ASRA
                RORB
                ASRA
                RORB
                ADDB  ,X
                TFR   B,A
                LDB   tmp3
                RTS

; pad_middle: B = a pad's first segment. Out: B = the X of its middle
; (units), 16 B - 128 + 8 x its width. Uses tmp2.
pad_middle
                BSR   pad_width
                ASLA
                ASLA
                ASLA
                PSHS  A
                LDA   #16
                MUL
                ADDB  ,S+
                SUBB  #128
                RTS
; pick_target: target_x = the middle of the pad nearest the lander.
pick_target
                LDA   #$7F
                STA   tmp1              ; best distance so far
                LDX   #padmul
                LDU   #padmul-1
                CLRB
pt_loop         TST   B,X
                BEQ   pt_next
                TST   B,U               ; not a pad's first segment
                BNE   pt_next
                PSHS  B
                JSR   pad_middle
                STB   tmp0
                ASRB                    ; halves keep the distance in a byte
                LDA   lx
                ASRA
                STA   tmp2
                SUBB  tmp2
                BPL   pt_abs
                NEGB
pt_abs          CMPB  tmp1
                BHS   pt_far
                STB   tmp1
                LDA   tmp0
                STA   target_x
pt_far          PULS  B
pt_next         INCB
                CMPB  #16
                BNE   pt_loop
                RTS

; ---------------------------------------------------------------- play
play_frame
                TST   attract
                BEQ   pf_state
                LDA   btn_new           ; a button ends the demonstration
                BEQ   pf_atime
                JMP   title_enter
pf_atime        LDD   attract_time
                SUBD  #1
                STD   attract_time
                BNE   pf_state
                JMP   title_enter
pf_state        LDA   gstate
                CMPA  #GS_READY
                BEQ   st_ready
                CMPA  #GS_FLY
                BEQ   st_fly
                CMPA  #GS_LANDED
                BEQ   st_landed
                CMPA  #GS_CRASHED
                BEQ   st_crashed
                CMPA  #GS_ENTRY
                LBEQ  entry_frame
                DEC   gtimer            ; game over
                BNE   pf_draw
                JMP   hs_place
st_ready        DEC   gtimer
                BNE   pf_draw
                LDA   #GS_FLY
                STA   gstate
                BRA   pf_draw
st_fly          JSR   fly_update
                BRA   pf_draw
st_landed       JSR   count_points
                DEC   gtimer
                BNE   pf_draw
                JSR   snd_init
                TST   attract
                BEQ   sl_next
                JMP   title_enter
sl_next         INC   level
                JMP   new_level         ; a new landscape is this frame's work
st_crashed      DEC   gtimer
                BNE   pf_draw
                TST   attract
                BEQ   sc_next
                JMP   title_enter
sc_next         TST   lives
                BNE   sc_again
                LDA   #GS_OVER
                STA   gstate
                LDA   #150
                STA   gtimer
                BRA   pf_draw
sc_again        JSR   new_lander
pf_draw         JSR   zoom_update
                JSR   draw_terrain
                JSR   draw_pad_labels
                LDA   gstate
                CMPA  #GS_CRASHED
                BEQ   pf_boom
                CMPA  #GS_OVER
                BEQ   pf_hud
                JSR   draw_lander
                BRA   pf_hud
pf_boom         JSR   draw_explosion
pf_hud          JSR   draw_hud
                JMP   draw_message

; fly_update: controls, thrust, gravity, motion, walls and touchdown.
fly_update
                TST   attract
                BEQ   fu_player
                JSR   ai_control
                BRA   fu_apply
fu_player       CLR   ctl_rot
                CLR   ctl_thrust
                LDA   joy_x
                CMPA  #-64
                BGT   fu_r1
                DEC   ctl_rot
fu_r1           CMPA  #64
                BLT   fu_r2
                INC   ctl_rot
fu_r2           LDA   btn_held
                ANDA  #$01
                BNE   fu_th
                LDA   joy_y
                CMPA  #64
                BLT   fu_apply
fu_th           INC   ctl_thrust
fu_apply        LDA   lang
                ADDA  ctl_rot
                ANDA  #63
                STA   lang
                CLR   thrusting
                TST   ctl_thrust
                BEQ   fu_grav
                LDD   fuel
                BEQ   fu_grav
                SUBD  #3
                BCC   fu_burn
                LDD   #0
fu_burn         STD   fuel
                INC   thrusting
                LDA   lang
                JSR   sincos
                LDB   r_sin             ; thrust: 1/8 of the sine, 1/256 units
                ASRB
                ASRB
                ASRB
                SEX
                ADDD  lvx
                STD   lvx
                LDB   r_cos
                ASRB
                ASRB
                ASRB
                SEX
                ADDD  lvy
                STD   lvy
fu_grav         LDD   fuel              ; low fuel: a beep every 32 frames
                CMPD  #LOW_FUEL
                BHS   fu_g0
                LDA   game_time
                ANDA  #31
                BNE   fu_g0
                LDX   #80               ; 1,172 Hz
                LDA   #12
                JSR   sfx_beep
fu_g0           CLRA
                LDB   gravity
                PSHS  D
                LDD   lvy
                SUBD  ,S++
                STD   lvy
                LDD   lx
                ADDD  lvx
                STD   lx
                LDD   ly
                ADDD  lvy
                STD   ly
                LDA   lx                ; the walls at 119 units either side
                CMPA  #WALL_X           ; (a foot's X must stay a signed byte)
                BLE   fu_w1
                LDD   #WALL_X*256
                BRA   fu_wall
fu_w1           CMPA  #-WALL_X
                BGE   fu_w2
                LDD   #-WALL_X*256
fu_wall         STD   lx
                LDD   #0
                STD   lvx
fu_w2           LDA   ly
                CMPA  #LY_TOP
                BLE   fu_ground
                LDD   #LY_TOP*256
                STD   ly
                LDD   #0
                STD   lvy
fu_ground       LDA   lx                ; ground under each foot and the middle
                SUBA  #LANDER_HALF
                JSR   ground_at
                STA   tmp0
                STB   tmp1              ; left foot's segment
                LDA   lx
                ADDA  #LANDER_HALF
                JSR   ground_at
                STB   cnt               ; right foot's segment
                CMPA  tmp0
                BLE   fu_g1
                STA   tmp0
fu_g1           LDA   lx
                JSR   ground_at
                CMPA  tmp0
                BLE   fu_g2
                STA   tmp0
fu_g2           LDA   tmp0
                ADDA  #LANDER_FOOT
                CMPA  ly
                BGE   touchdown
                RTS

; touchdown: both feet on one pad, the heading within 2 steps of upright
; and a drift of at most 0.375 units a frame: a descent slower than 0.5
; units a frame lands, one of 0.5 up to 1 bounces (the lander leaves
; the pad upwards at half the speed it came down, with a thud); all else
; is a crash. tmp0 = ground height, tmp1/cnt = the feet's segments.
touchdown
                LDX   #padmul
                LDA   tmp1
                LDB   A,X
                LBEQ  td_crash          ; the left foot is off every pad
                LDA   cnt
                CMPB  A,X
                LBNE  td_crash          ; the feet are not on the same pad
                STB   last_mult
                LDA   lang
                ADDA  #2
                ANDA  #63
                CMPA  #4
                LBHI  td_crash
                LDD   lvx
                JSR   abs16
                CMPD  #SAFE_VX
                LBGT  td_crash
                LDD   lvy
                CMPD  #BOUNCE_VY
                LBLT  td_crash
                CMPD  #SAFE_VY
                BGE   td_land
                COMA                    ; a bounce: up at half the speed
                COMB
                ADDD  #1
                LSRA
                RORB
                STD   lvy
                LDA   tmp0              ; a unit clear, or the next frame
                ADDA  #LANDER_FOOT+1    ; would touch down again
                STA   ly
                CLR   ly+1
                LDX   #600              ; a low thud: 156 Hz
                LDA   #13
                JMP   sfx_beep
td_land         BSR   landing_points
                STD   last_points
                ADDD  score
                BCC   td_score
                LDD   #$FFFF
td_score        STD   score
                LDA   tmp0              ; settle on the pad
                ADDA  #LANDER_FOOT
                STA   ly
                CLR   ly+1
                LDD   #0
                STD   lvx
                STD   lvy
                STD   shown_pts
                CLR   lang
                CLR   thrusting
                JSR   update_high
                LDD   last_points       ; counted up in about 32 frames
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                ADDD  #1
                STD   count_step
                LDA   #GS_LANDED
                STA   gstate
                LDA   #150
                STA   gtimer
                RTS

; landing_points: the points of a landing at this frame's lvy, fuel and
; last_mult: (50 x level + (128 + lvy) / 2 + fuel / 16) x multiplier,
; lvy in 1/256 units a frame (-128..0: a softer landing earns up to 64),
; fuel left earning up to 81. Out: D.
landing_points
                LDD   lvy
                ADDD  #128
                LSRB
                STB   tmp2
                LDD   fuel
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                ADDB  tmp2
                ADCA  #0
                STD   r_acc
                LDA   #50
                LDB   level
                MUL
                ADDD  r_acc
                STD   r_acc
                LDD   #0
                LDB   last_mult
                STB   tmp2
                CLRB
lp_mul          ADDD  r_acc
                DEC   tmp2
                BNE   lp_mul
                RTS

; count_points: while landed, the points shown climb to last_points with a
; rising tick; when they get there the landing tune plays.
count_points
                LDD   shown_pts
                CMPD  last_points
                BEQ   cp_done
                ADDD  count_step
                BCS   cp_all
                CMPD  last_points
                BLO   cp_show
cp_all          LDD   last_points
cp_show         STD   shown_pts
                CMPD  last_points
                BEQ   cp_tune
                LDB   gtimer            ; a tick every other frame, its
                BITB  #1                ; period the frames left in the
                BEQ   cp_done           ; state: it rises as the count goes
                CLRA
                TFR   D,X
                LDA   #10
                JMP   sfx_beep
cp_tune         CLR   sfx_vol
                LDX   #tune_landed
                JMP   mus_start
cp_done         RTS

td_crash        LDA   lx
                STA   crash_x
                LDA   ly
                STA   crash_y
                DEC   lives
                CLR   thrusting
                LDA   #GS_CRASHED
                STA   gstate
                LDA   #100
                STA   gtimer
                JMP   sfx_explode

; update_high: the high score for this run follows the score.
update_high
                TST   attract           ; the demonstration scores nothing
                BNE   uh_done
                LDD   score
                CMPD  hiscore
                BLS   uh_done
                STD   hiscore
uh_done         RTS

; ai_control: the attract mode's pilot. Tilts to steer towards its
; pad, thrusts to hold a descent rate that shrinks with the height.
ai_control
                CLR   ctl_rot
                CLR   ctl_thrust
                LDA   lx
                JSR   ground_at
                STA   tmp0
                LDA   ly
                SUBA  tmp0
                SUBA  #LANDER_FOOT
                STA   tmp1              ; height above the ground, 0-255
                LDB   lx
                SEX
                STD   r_acc
                LDB   target_x
                SEX
                SUBD  r_acc             ; distance to the pad
                STD   r_acc
                ASLB                    ; wanted sideways speed: 8/256 a unit
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                CMPD  #$50
                BLE   ai_v1
                LDD   #$50
ai_v1           CMPD  #-$50
                BGE   ai_v2
                LDD   #-$50
ai_v2           PSHS  D
                LDD   lvx
                SUBD  ,S++
                CLR   tmp2              ; wanted heading
                CMPD  #12
                BLE   ai_h1
                LDA   #60               ; too fast to the right: lean left
                STA   tmp2
                BRA   ai_h2
ai_h1           CMPD  #-12
                BGE   ai_h2
                LDA   #4                ; too fast to the left: lean right
                STA   tmp2
ai_h2           LDA   tmp1
                CMPA  #14
                BHS   ai_turn
                CLR   tmp2              ; upright for the touchdown
ai_turn         LDA   tmp2
                SUBA  lang
                ANDA  #63
                BEQ   ai_vert
                CMPA  #32
                BLO   ai_cw
                DEC   ctl_rot
                BRA   ai_vert
ai_cw           INC   ctl_rot
ai_vert         CLRA                    ; wanted descent: (2 x height + 16) / 256
                LDB   tmp1
                ASLB
                ROLA
                ADDD  #16
                CMPD  #200
                BLS   ai_v3
                LDD   #200
ai_v3           PSHS  D
                LDD   r_acc             ; far from the pad and low: climb
                JSR   abs16
                CMPD  #3
                BLS   ai_v4
                LDA   tmp1
                CMPA  #30
                BHS   ai_v4
                LDD   #-16
                STD   ,S
ai_v4           LDD   #0
                SUBD  ,S++
                STD   r_acc
                LDD   lvy
                CMPD  r_acc
                BGE   ai_lean
                INC   ctl_thrust
                RTS
ai_lean         LDA   lang              ; leaning high up: push now and then
                BEQ   ai_done
                LDA   tmp1
                CMPA  #30
                BLO   ai_done
                LDA   game_time
                ANDA  #1
                STA   ctl_thrust
ai_done         RTS

; ---------------------------------------------------------------- drawing the game
; draw_terrain: the ground from X = -128 to +128 units; pads brighter.
; Zoomed, the same line seen through zoom_rel (draw_terrain_zoomed).
draw_terrain
                LDA   zoom
                CMPA  #ZOOM_ONE
                LBNE  draw_terrain_zoomed
                LDD   #$807F            ; the whole field is in view
                STD   zt_l
                JSR   vg_begin
                LDA   #BRI_GROUND
                JSR   vg_bright
                LDA   terrain
                LDB   #-128
                JSR   vg_moveto
                LDA   #SCALE_TERRAIN
                JSR   vg_set_scale
                LDX   #terrain
                LDY   #padmul
                LDA   #16
                STA   cnt
dt_loop         TST   ,Y
                BEQ   dt_rough
                LDA   #BRI_FULL
                JSR   vg_bright
dt_rough        LDA   1,X
                SUBA  ,X
                ASLA                    ; 4 x 32 cycles = 128 beam units a unit
                ASLA
                LDB   #64
                JSR   vg_draw
                TST   ,Y+
                BEQ   dt_next
                LDA   #BRI_GROUND
                JSR   vg_bright
dt_next         LEAX  1,X
                DEC   cnt
                BNE   dt_loop
                JMP   vg_end

; draw_pad_labels: each pad's multiplier under its middle, where the view
; (zoomed or not) puts it; a label the zoomed view cuts off is left out.
draw_pad_labels
                TST   zoom_move         ; hidden while the view changes scale
                BEQ   dp_show
                RTS
dp_show         LDA   #SCALE_TEXT
                JSR   vg_set_scale
                LDA   #BRI_TEXT
                JSR   vg_bright
                CLRB
dp_loop         LDX   #padmul
                LDA   B,X
                BEQ   dp_next
                LEAX  -1,X
                TST   B,X               ; one label a pad, at its first segment
                BNE   dp_next
                PSHS  B
                ADDA  #$30
                STA   text_buf
                CLR   text_buf+1
                LDX   #pad_lx
                LDB   B,X
                CMPB  zt_l
                BLT   dp_skip
                LDA   zt_r
                SUBA  #4
                PSHS  A
                CMPB  ,S+
                BGT   dp_skip
                TFR   B,A
                LDB   lx
                JSR   zoom_rel
                STB   tmp3              ; screen X
                LDB   ,S
                LDX   #terrain
                LDA   B,X
                SUBA  #12               ; under the pad
                LDB   ly
                JSR   zoom_rel
                JSR   clamp8
                CMPB  #-127             ; held at the bottom: out of view
                BEQ   dp_skip
                TFR   B,A
                LDB   tmp3
                LDX   #text_buf
                JSR   text_at
dp_skip         PULS  B
dp_next         INCB
                CMPB  #16
                BNE   dp_loop
                JMP   vg_end

; build_lander: the lander shape turned to lang, as a relative vector
; list in lander_buf, with the flame while thrusting.
build_lander
                LDA   lang              ; the body is only turned again when
                ORA   #$40              ; the heading has changed
                CMPA  bl_angle
                BEQ   bl_cached
                STA   bl_angle
                LDA   lang
                JSR   rot_tables
                CLR   r_py
                CLR   r_px
                LDY   #lander_buf
                LDX   #lander_shape
                BSR   bl_shape
                STY   bl_tail
                LDD   r_py
                STD   bl_pos
                BRA   bl_body
bl_cached       LDY   bl_tail
                LDD   bl_pos
                STD   r_py
bl_body         TST   thrusting
                BEQ   bl_end
                LDX   #flame_short
                LDA   game_time
                ANDA  #2
                BEQ   bl_flame
                LDX   #flame_long
bl_flame        BSR   bl_shape
bl_end          LDA   #1
                STA   ,Y
                RTS
bl_shape        LDA   ,X+
                CMPA  #1
                BEQ   bl_done
                STA   ,Y+
                LDA   ,X+
                STA   r_y
                LDA   ,X+
                STA   r_x
                JSR   rot_point
                STA   r_ny
                STB   r_nx
                SUBA  r_py
                STA   ,Y+
                LDA   r_nx
                SUBA  r_px
                STA   ,Y+
                LDA   r_ny
                STA   r_py
                LDA   r_nx
                STA   r_px
                BRA   bl_shape
bl_done         RTS

draw_lander
                JSR   build_lander
                JSR   vg_begin
                LDA   #BRI_FULL
                JSR   vg_bright
                LDA   zoom_ls
                JSR   vg_set_scale
                LDA   ly
                LDB   lx
                JSR   vg_moveto
                LDX   #lander_buf
                JSR   vg_list
                JMP   vg_end

; draw_explosion: eight pieces flying out from the crash for 1.2 s.
draw_explosion
                LDA   #100
                SUBA  gtimer
                CMPA  #60
                BHI   dx_done
                STA   tmp0
                JSR   vg_begin
                LDA   #BRI_FULL
                JSR   vg_bright
                LDA   crash_y
                LDB   crash_x
                JSR   vg_moveto
                LDX   #debris
                LDA   #8
                STA   cnt
dx_loop         LDA   tmp0
                JSR   vg_set_scale
                LDD   ,X
                JSR   vg_move
                LDA   #3
                JSR   vg_set_scale
                LDD   ,X
                JSR   vg_draw
                LDA   tmp0
                ADDA  #4
                JSR   vg_set_scale
                LDD   ,X++
                NEGA
                NEGB
                JSR   vg_move
                DEC   cnt
                BNE   dx_loop
                JMP   vg_end
dx_done         RTS

; draw_hud: score and high score; fuel gauge; a mark for each lander left.
draw_hud
                JSR   vg_begin
                LDA   #BRI_TEXT
                JSR   vg_bright
                LDA   #SCALE_TEXT
                JSR   vg_set_scale
                LDD   score
                LDU   #score_cache
                JSR   num_cached
                LDA   #118
                LDB   #-122
                JSR   print_at
                LDX   #str_hi
                LDA   #118
                LDB   #52
                JSR   text_at
                LDD   hiscore
                LDU   #hi_cache
                JSR   num_cached
                JSR   print_str
                LDX   #str_fuel
                LDA   #106
                LDB   #-122
                JSR   text_at
                LDA   #SCALE_POS        ; the gauge: 1 unit per 16 fuel
                JSR   vg_set_scale
                LDD   fuel              ; low, it blinks: off 8 frames in 16
                CMPD  #LOW_FUEL
                BHS   dh_gauge
                LDA   game_time
                ANDA  #8
                BNE   dh_lives
dh_gauge        LDD   fuel
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                TSTB
                BEQ   dh_lives
                CLRA
                JSR   vg_draw
dh_lives        LDA   #SCALE_TEXT
                JSR   vg_set_scale
                LDX   #str_empty
                LDA   #106
                LDB   #90
                JSR   text_at
                LDA   lives
                BEQ   dh_done
                STA   cnt
dh_mark         LDA   #60               ; a small upright bar per lander
                CLRB
                JSR   vg_draw
                LDA   #-60
                LDB   #40
                JSR   vg_move
                DEC   cnt
                BNE   dh_mark
dh_done         JMP   vg_end

; draw_message: the line in the middle of the screen for each state.
draw_message
                JSR   vg_begin
                LDA   #BRI_FULL
                JSR   vg_bright
                LDA   #SCALE_TEXT
                JSR   vg_set_scale
                TST   attract
                BEQ   dm_state
                LDX   #str_demo
                LDA   #60
                LDB   #-14
                JSR   text_at
dm_state        LDA   gstate
                CMPA  #GS_READY
                BNE   dm_1
                LDX   #str_level
                LDA   #40
                LDB   #-30
                JSR   text_at
                CLRA
                LDB   level
                JSR   num_trim
                JSR   print_str
                JMP   vg_end
dm_1            CMPA  #GS_LANDED
                BNE   dm_2
                LDX   #str_landed
                LDA   #40
                LDB   #-44
                JSR   text_at
                LDD   shown_pts
                LDU   #pts_cache
                JSR   num_cached
                JSR   print_str
                JMP   vg_end
dm_2            CMPA  #GS_CRASHED
                BNE   dm_3
                LDX   #str_crashed
                LDA   #40
                LDB   #-25
                JSR   text_at
                JMP   vg_end
dm_3            CMPA  #GS_OVER
                BNE   dm_done
                LDX   #str_over
                LDA   #40
                LDB   #-33
                JSR   text_at
dm_done         JMP   vg_end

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

code_end

; The code must end before the frame wait; the data before the vectors.
; A violation names itself as an undefined symbol.
                IF    ((code_end-frame_wait-1)>>31)&1
                ELSE
                FCB   error_code_runs_into_the_frame_wait_at_F19C
                ENDIF
                IF    ((data_end-$FFF2-1)>>31)&1
                ELSE
                FCB   error_data_runs_into_the_vectors_at_FFF2
                ENDIF

; ================================================================ frame wait
; The wait for the end of the frame. The instruction that reads the
; interrupt flags sits at $F19E, so the instruction after it is at $F1A0:
; the emulator recognises this poll and ends the frame there.
                ORG   $F19C
frame_wait
                LDA   #IFR_T2
fw_poll         BITA  <VIA_IFR          ; $F19E
fw_loop_end     BEQ   fw_poll           ; $F1A0
                JMP   frame_start

; ================================================================ data
str_title       FCC   "MOONDROP"
                FCB   0
str_press       FCC   "PRESS A BUTTON"
                FCB   0
str_high        FCC   "HIGH "
                FCB   0
str_hi          FCC   "HI "
                FCB   0
str_fuel        FCC   "FUEL "
str_empty       FCB   0
str_demo        FCC   "DEMO"
                FCB   0
str_level       FCC   "LEVEL "
                FCB   0
str_landed      FCC   "LANDED +"
                FCB   0
str_crashed     FCC   "CRASHED"
                FCB   0
str_over        FCC   "GAME OVER"
                FCB   0
str_table       FCC   "HIGH SCORES"
                FCB   0
str_newhigh     FCC   "NEW HIGH SCORE"
                FCB   0
str_howto       FCC   "UP DOWN: LETTER"
                FCB   0
str_howto2      FCC   "BUTTON: NEXT"
                FCB   0
entry_bar_x     FCB   -28,-9,10         ; under each large initial
zoom_recip      FCB   128,124,120,117,114,111,108,105,102,100,98,95,93,91,89,87,85
                FCB   84,82,80,79,77,76,74,73,72,71,69,68,67,66,65,64

; The lander: (flag, Y, X) points about its centre, y up, each
; coordinate an index into k_values (16 rate units = 1 position unit).
k_values        FCB   0,16,24,32,40,48,64,80
lander_shape
                FCB   $00,7,-2          ; cabin
                FCB   $80,7,2
                FCB   $80,5,4
                FCB   $80,0,4
                FCB   $80,0,-4
                FCB   $80,5,-4
                FCB   $80,7,-2
                FCB   $00,0,-3          ; left leg and foot
                FCB   $80,-6,-6
                FCB   $00,-6,-7
                FCB   $80,-6,-5
                FCB   $00,0,3           ; right leg and foot
                FCB   $80,-6,6
                FCB   $00,-6,5
                FCB   $80,-6,7
                FCB   $00,0,-1          ; nozzle
                FCB   $80,-1,-2
                FCB   $80,-1,2
                FCB   $80,0,1
                FCB   $01
flame_short     FCB   $00,-1,-1
                FCB   $80,-5,0
                FCB   $80,-1,1
                FCB   $01
flame_long      FCB   $00,-1,-1
                FCB   $80,-7,0
                FCB   $80,-1,1
                FCB   $01

; Pieces of a crash: (Y, X) rates.
debris          FCB   44,6,30,-34,8,40,-20,36,-12,-40,36,22,-30,-10,20,-28

; The sky: (flag, Y, X) rates at scale 31 from the centre, $80 = a star
; after the move, $01 ends the list.
stars
                FCB   $00,-4,-116
                FCB   $00,-4,-116
                FCB   $00,-4,-116
                FCB   $80,-4,-116
                FCB   $80,88,96
                FCB   $00,68,-24
                FCB   $80,68,-24
                FCB   $00,64,-32
                FCB   $80,64,-32
                FCB   $00,68,20
                FCB   $80,68,20
                FCB   $80,-56,104
                FCB   $00,36,88
                FCB   $80,36,88
                FCB   $00,-48,64
                FCB   $80,-52,64
                FCB   $00,40,68
                FCB   $80,36,68
                FCB   $00,-32,72
                FCB   $80,-32,72
                FCB   $00,40,68
                FCB   $80,44,68
                FCB   $80,-104,88
                FCB   $80,-92,-104
                FCB   $00,-64,36
                FCB   $80,-64,36
                FCB   $00,-64,20
                FCB   $80,-64,20
                FCB   $01

; The joystick cross for the test screen (scale 15).
cross           FCB   $00,0,-60,$80,0,120,$00,-60,-60,$80,120,0,$01

; Tunes: per channel (notes, loudest volume); notes are (note, frames)
; pairs, note 0 a rest, $FF loops, $FE ends the channel.
tune_title      FDB   title_a
                FCB   12
                FDB   title_b
                FCB   10
                FDB   title_c
                FCB   7
tune_landed     FDB   landed_a
                FCB   13
                FDB   landed_b
                FCB   9
                FDB   landed_c
                FCB   9

title_a         FCB   N_E5,8,N_A4,8,N_C5,8,N_E5,8,N_D5,16,N_C5,16
                FCB   N_C5,8,N_F4,8,N_A4,8,N_C5,8,N_B4,16,N_A4,16
                FCB   N_G4,8,N_C5,8,N_E5,8,N_G5,8,N_F5,16,N_E5,16
                FCB   N_D5,16,N_B4,16,N_G4,16,0,16
                FCB   $FF
title_b         FCB   N_A2,16,N_E3,16,N_A3,16,N_E3,16
                FCB   N_F2,16,N_C3,16,N_F3,16,N_C3,16
                FCB   N_C3,16,N_G3,16,N_C4,16,N_G3,16
                FCB   N_G2,16,N_D3,16,N_G3,16,N_B2,16
                FCB   $FF
title_c         FCB   N_C4,32,N_E4,32,N_A3,32,N_C4,32
                FCB   N_E4,32,N_G4,32,N_D4,32,N_B3,32
                FCB   $FF
landed_a        FCB   N_C5,6,N_E5,6,N_G5,6,N_C5,4,N_E5,4,N_G5,4,N_C5,30,$FE
landed_b        FCB   0,18,N_G4,30,$FE
landed_c        FCB   0,18,N_E4,30,$FE

; The test screen's lines (scale 127, units of 128 beam units).
                INCLUDE "testlists.asm"

                INCLUDE "tables.asm"
                INCLUDE "font.asm"

; ================================================================ more code
; The code that does not fit below the frame wait lives here, after the
; data: the zoomed view and the high-score table.

; ---------------------------------------------------------------- zoom
; Near the ground the view closes in on the lander: every point P of the
; landscape and the lander is drawn at L + (P - L) x zoom / 32, L the
; lander's position, so the lander stays where it is and the ground
; around it grows. The world itself (ground_at, touchdown) is untouched:
; the picture is that world scaled, so a foot that looks on the pad is.

; zoom_reset: the view as it is.
zoom_reset
                LDD   #ZOOM_ONE*256+SCALE_LANDER
                STD   zoom
                LDD   #$807F
                STD   zt_l
                RTS

; zoom_update: once a play frame. The wanted scale is twice while the
; lander's middle is less than ZOOM_NEAR units over the ground under it,
; less near the walls (the turned lander reaches 0.3 x zoom units from its
; middle and must stay on the screen), as it is otherwise; the scale moves
; 2/32 a frame towards it. The lander's ramp follows: 12 x zoom / 32.
zoom_update
                LDA   lx
                JSR   ground_at
                STA   tmp0
                LDA   ly
                SUBA  tmp0              ; the middle's height over the ground
                BVS   zu_far            ; more than 127 units
                CMPA  #ZOOM_NEAR
                BGE   zu_far
                LDB   #ZOOM_MAX
                LDA   lx
                BPL   zu_abs
                NEGA
zu_abs          NEGA
                ADDA  #128              ; room to the nearer wall, 9-128
                CMPA  #ZOOM_MAX/3+1
                BHS   zu_set
                LDB   #3
                MUL
                CMPB  #ZOOM_ONE
                BHS   zu_set
zu_far          LDB   #ZOOM_ONE
zu_set          ANDB  #$FE              ; even: a terrain step is zoom / 2
                STB   tmp0              ; wanted
                LDA   zoom
                CMPA  tmp0
                BEQ   zu_ls
                BHI   zu_out
                ADDA  #2
                CMPA  tmp0
                BLS   zu_store
                LDA   tmp0
                BRA   zu_store
zu_out          SUBA  #2
                CMPA  tmp0
                BHS   zu_store
                LDA   tmp0
zu_store        STA   zoom
                LDB   #1
                STB   zoom_move
                BRA   zu_scale
zu_ls           CLR   zoom_move
zu_scale        LDB   #12
                MUL
                ASLB                    ; D x 8 / 256 = D / 32
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                DECA
                STA   zoom_ls
                RTS

; zoom_rel: A = a coordinate (units), B = the lander's on the same axis.
; Out: D = L + (A - L) x zoom / 32, rounded, 16 bits. Keeps X, Y.
zoom_rel
                PSHS  A
                SEX
                STD   zr_l
                PULS  B
                SEX
                SUBD  zr_l              ; -255..255
                BPL   zr_pos
                COMA
                COMB
                ADDD  #1
                BSR   zr_scale
                COMA
                COMB
                ADDD  #1
                ADDD  zr_l
                RTS
zr_pos          BSR   zr_scale
                ADDD  zr_l
                RTS
zr_scale        LDA   zoom              ; B = distance 0-255: D = B x zoom / 32
                MUL
                ADDD  #16
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                LSRA
                RORB
                RTS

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

; draw_terrain_zoomed: the part of the line in view. The view's edges
; (screen X -120 and 120) are taken back into the world with 4096 / zoom
; from zoom_recip. Between the terrain points inside them the line is
; drawn as draw_terrain draws it, X rate 64 and Y rate 4 x the step, with
; ramps of zoom cycles instead of 32: the same strokes scaled by zoom / 32,
; exact to the beam unit. Strokes from the left edge's ground to the first
; point and from the last to the right edge's are worked out with zoom_rel.
; A stroke with an end below screen Y -150 (off the bottom) is a move.
draw_terrain_zoomed
                LDX   #zoom_recip-ZOOM_ONE
                LDB   zoom
                LDB   B,X
                STB   tmp1              ; 128 x 32 / zoom
                LDA   lx
                ADDA  #-ZT_LEFT         ; 120 + lx: 1-239
                MUL
                ASLB
                ROLA                    ; / 128
                NEGA
                ADDA  lx
                STA   zt_l
                LDA   #ZT_RIGHT
                SUBA  lx
                LDB   tmp1
                MUL
                ASLB
                ROLA
                ADDA  lx
                STA   zt_r
                LDA   zt_l              ; the first terrain point right of
                ADDA  #128              ; the left edge ...
                LSRA
                LSRA
                LSRA
                LSRA
                INCA
                STA   zt_i0
                LDA   zt_r              ; ... and the last left of the right
                ADDA  #127
                LSRA
                LSRA
                LSRA
                LSRA
                STA   zt_i1
                LDA   zt_i0             ; the first point on the screen
                JSR   zt_vertex
                STD   zt_y0
                LDA   zt_i0
                JSR   pt_x
                LDB   lx
                JSR   zoom_rel
                STB   zt_x
                JSR   vg_begin
                LDA   #BRI_GROUND
                STA   tmp2              ; brightness in force
                JSR   vg_bright
                LDA   zt_l              ; the left edge's ground
                JSR   ground_at
                PSHS  B                 ; its segment
                LDB   ly
                JSR   zoom_rel
                STD   zt_y              ; its screen Y
                LDA   zt_l
                LDB   lx
                JSR   zoom_rel
                STB   tmp3              ; its screen X
                PULS  B
                JSR   zt_bright
                LDD   zt_y              ; from there to the first point, when
                CMPD  #-127             ; both are on the screen and near
                LBLT  zz_nol            ; enough for two ramps
                CMPD  #127
                LBGT  zz_nol
                LDD   zt_y0
                CMPD  #-150
                LBLT  zz_nol
                SUBD  zt_y
                CMPD  #254
                LBGT  zz_nol
                CMPD  #-254
                LBLT  zz_nol
                PSHS  D
                LDA   zt_y+1
                LDB   tmp3
                JSR   vg_moveto
                LDB   zt_x
                SUBB  tmp3
                STB   tmp1
                PULS  D
                JSR   zt_line
                BRA   zz_mid
zz_nol          LDD   zt_y0             ; or straight to the first point
                JSR   zt_moveto
zz_mid          LDD   zt_y0             ; Y in 32nds of a unit from here on
                ASLB
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                ASLB
                ROLA
                STD   zt_y
                LDA   zoom
                DECA
                STA   <VIA_T1CL         ; ramps of zoom cycles
                LDB   zt_i0
                LDX   #terrain
                ABX
                STX   r_acc
                LDA   zt_i1
                SUBA  zt_i0
                LBEQ  zz_right
                STA   cnt
                STA   tmp3
                STA   tmp0              ; the lowest point between
                LDA   ,X+
zz_min          CMPA  ,X
                BLE   zz_m1
                LDA   ,X
zz_m1           LEAX  1,X
                DEC   tmp0
                BNE   zz_min
                LDB   ly
                JSR   zoom_rel
                LDX   r_acc
                CMPD  #-150
                BLT   zz_loop           ; some of it goes off the bottom
                LDY   #padmul           ; all on the screen: every stroke lit
                LDB   zt_i0
                LEAY  B,Y
zf_loop         LDA   #BRI_GROUND
                TST   ,Y+
                BEQ   zf_b
                LDA   #BRI_FULL
zf_b            CMPA  tmp2
                BEQ   zf_s
                STA   tmp2
                JSR   vg_bright
zf_s            LDA   1,X
                SUBA  ,X+
                ASLA
                ASLA
                LDB   #64
                JSR   vg_draw
                DEC   cnt
                BNE   zf_loop
                LDA   ,X                ; the beam is at the last point:
                LDX   r_acc             ; the whole rise x zoom / 32 on
                SUBA  ,X
                LDB   zoom
                JSR   smul
                ADDD  zt_y
                STD   zt_y
                LDA   zoom
                LSRA
                LDB   tmp3
                MUL
                ADDB  zt_x
                STB   zt_x
                BRA   zz_right
zz_loop         LDB   zt_i1             ; the segment's brightness
                SUBB  cnt               ; its index: i1 - strokes left
                JSR   zt_bright
                LDA   1,X
                SUBA  ,X+               ; the step
                STA   tmp1
                LDB   zoom
                JSR   smul
                ADDD  zt_y
                PSHS  D                 ; Y after the stroke
                CMPD  #-150*32
                BLT   zz_dark
                LDD   zt_y
                CMPD  #-150*32
                BLT   zz_dark
                LDA   tmp1
                ASLA
                ASLA
                LDB   #64
                JSR   vg_draw
                BRA   zz_next
zz_dark         LDA   tmp1
                ASLA
                ASLA
                LDB   #64
                JSR   vg_move
zz_next         PULS  D
                STD   zt_y
                LDA   zoom
                LSRA
                ADDA  zt_x
                STA   zt_x
                DEC   cnt
                BNE   zz_loop
zz_right        LDB   zt_i1             ; the last point to the right edge
                JSR   zt_bright
                LDD   zt_y
                ADDD  #16
                ASRA
                RORB
                ASRA
                RORB
                ASRA
                RORB
                ASRA
                RORB
                ASRA
                RORB
                STD   zt_y0             ; where the beam is, in units
                CMPD  #-150
                BLT   zz_done
                LDA   zt_r
                JSR   ground_at
                LDB   ly
                JSR   zoom_rel
                CMPD  #-150
                BLT   zz_done
                SUBD  zt_y0
                CMPD  #254
                BGT   zz_done
                CMPD  #-254
                BLT   zz_done
                PSHS  D
                LDA   zt_r
                LDB   lx
                JSR   zoom_rel
                SUBB  zt_x
                STB   tmp1
                PULS  D
                JSR   zt_line
zz_done         JMP   vg_end

; zt_vertex: A = a terrain point. Out: D = its screen Y (16 bits).
zt_vertex
                LDX   #terrain
                LDA   A,X
                LDB   ly
                JMP   zoom_rel

; pt_x: A = a terrain point 0-15. Out: A = its X, 16 A - 128.
pt_x
                ASLA
                ASLA
                ASLA
                ASLA
                EORA  #$80
                RTS

; zt_bright: B = a segment: the ground's brightness, or the pads'.
; Keeps X.
zt_bright
                LDY   #padmul
                LDA   #BRI_GROUND
                TST   B,Y
                BEQ   zb_set
                LDA   #BRI_FULL
zb_set          CMPA  tmp2
                BEQ   zb_done
                STA   tmp2
                JMP   vg_bright
zb_done         RTS

; zt_line: D = Y difference (units, -254..254), tmp1 = X difference: a
; lit stroke at scale 127, in two halves when one ramp cannot reach.
zt_line
                STD   r_acc
                LDA   #SCALE_POS
                STA   <VIA_T1CL
                LDD   r_acc
                CMPD  #127
                BGT   zl_half
                CMPD  #-127
                BLT   zl_half
                TFR   B,A
                LDB   tmp1
                JMP   vg_draw
zl_half         ASRA
                RORB
                STB   tmp0              ; first Y half
                LDA   r_acc+1
                SUBA  tmp0
                STA   tmp3              ; second: the rest
                LDB   tmp1
                ASRB
                STB   r_acc             ; first X half
                LDA   tmp0
                JSR   vg_draw
                LDA   tmp3
                LDB   tmp1
                SUBB  r_acc
                JMP   vg_draw

; zt_moveto: D = screen Y (units, 16 bits), zt_x = screen X: the beam
; there from the centre, in two moves when Y is below -127.
zt_moveto
                CMPD  #127
                BLE   zm_low
                LDB   #127
                BRA   zm_one
zm_low          CMPD  #-127
                BGE   zm_one
                ADDD  #127
                CMPD  #-128
                BGE   zm_two
                LDB   #-128             ; far off the bottom: near enough
zm_two          PSHS  B
                LDA   #-127
                LDB   zt_x
                JSR   vg_moveto
                LDA   #SCALE_POS
                STA   <VIA_T1CL
                PULS  A
                CLRB
                JMP   vg_move
zm_one          TFR   B,A
                LDB   zt_x
                JMP   vg_moveto

; ---------------------------------------------------------------- high scores
; hs_init: the table at reset: five places of score 0 named "---".
hs_init
                LDX   #hs_table
hi_loop         LDD   #0
                STD   ,X
                LDD   #$2D2D          ; "--"
                STD   2,X
                STA   4,X
                CLR   5,X
                LEAX  HS_SIZE,X
                CMPX  #hs_table+HS_COUNT*HS_SIZE
                BNE   hi_loop
                RTS

; hs_place: at the end of a game: a score above one in the table takes
; that place (the entries below move down a place, the last drops out)
; and the player names it (GS_ENTRY); otherwise, and after a
; demonstration, the title.
hs_place
                TST   attract
                BNE   hp_title
                LDX   #hs_table
                CLR   ent_rank
hp_find         LDD   score
                CMPD  ,X
                BHI   hp_found          ; a tie leaves the older entry above
                LEAX  HS_SIZE,X
                INC   ent_rank
                LDA   ent_rank
                CMPA  #HS_COUNT
                BNE   hp_find
hp_title        JMP   title_enter
hp_found        STX   r_acc
                LDU   #hs_table+(HS_COUNT-1)*HS_SIZE
hp_move         CMPU  r_acc             ; from the end, one byte at a time
                BLS   hp_put
                LDA   ,-U
                STA   HS_SIZE,U
                BRA   hp_move
hp_put          LDD   score
                STD   ,X
                LDD   #$4141          ; "AA"
                STD   2,X
                STA   4,X
                CLR   5,X
                CLR   ent_pos
                LDA   #25               ; a joystick still held from the game
                STA   ent_rep           ; waits half a second
                LDD   #ENTRY_FRAMES
                STD   ent_time
                JSR   snd_init
                LDA   #GS_ENTRY
                STA   gstate
                RTS

; entry_frame: naming a place in the table. Joystick up or down steps
; the letter (A-Z, round), again every 12 frames while held; a button
; moves on to the next initial, after the third the title shows. Left
; alone for ENTRY_FRAMES, the entry closes as it stands.
entry_frame
                LDA   btn_held
                BNE   ef_busy
                LDA   joy_y
                CMPA  #64
                BGE   ef_busy
                CMPA  #-64
                BGT   ef_idle
ef_busy         LDD   #ENTRY_FRAMES
                STD   ent_time
ef_idle         LDD   ent_time
                SUBD  #1
                STD   ent_time
                BEQ   ef_done
                LDA   btn_new
                BEQ   ef_joy
                CLR   ent_rep
                LDX   #600              ; a low click for each initial
                LDA   #11
                JSR   sfx_beep
                INC   ent_pos
                LDA   ent_pos
                CMPA  #3
                BNE   ef_draw
ef_done         JMP   title_enter
ef_joy          CLRB
                LDA   joy_y
                CMPA  #64
                BLT   ef_j1
                INCB
ef_j1           CMPA  #-64
                BGT   ef_j2
                DECB
ef_j2           TSTB
                BNE   ef_held
                CLR   ent_rep
                BRA   ef_draw
ef_held         TST   ent_rep
                BEQ   ef_step
                DEC   ent_rep
                BRA   ef_draw
ef_step         LDA   #12
                STA   ent_rep
                BSR   entry_name
                LDA   ent_pos
                LEAX  A,X
                TFR   B,A
                ADDA  ,X
                CMPA  #'A
                BHS   ef_s1
                LDA   #'Z
ef_s1           CMPA  #'Z
                BLS   ef_s2
                LDA   #'A
ef_s2           STA   ,X
                LDX   #150              ; a tick for each letter
                LDA   #9
                JSR   sfx_beep
ef_draw         JMP   draw_entry

; entry_name: X = the initials of the place being named. Keeps A, B.
entry_name
                PSHS  A,B
                LDA   ent_rank
                LDB   #HS_SIZE
                MUL
                LDX   #hs_table+2
                ABX
                PULS  A,B,PC

; draw_entry: the score, the three initials large with a blinking bar
; under the one being chosen, and how to choose.
draw_entry
                JSR   vg_begin
                LDA   #BRI_FULL
                JSR   vg_bright
                LDA   #SCALE_TEXT
                JSR   vg_set_scale
                LDX   #str_newhigh
                LDA   #60
                LDB   #-41
                JSR   print_at
                LDD   score
                JSR   num_trim
                LDA   #44
                LDB   #-10
                JSR   text_at
                LDX   #str_howto
                LDA   #-40
                LDB   #-56
                JSR   text_at
                LDX   #str_howto2
                LDA   #-54
                LDB   #-45
                JSR   text_at
                LDA   #SCALE_BIG
                JSR   vg_set_scale
                BSR   entry_name
                LDA   #0
                LDB   #-28
                JSR   text_at
                LDA   game_time         ; the bar blinks: on 12 frames in 16
                ANDA  #12
                CMPA  #12
                BEQ   de_done
                JSR   vg_end
                JSR   vg_begin
                LDX   #entry_bar_x
                LDB   ent_pos
                LDB   B,X
                LDA   #-5
                JSR   vg_moveto
                LDA   #SCALE_POS
                JSR   vg_set_scale
                CLRA
                LDB   #15
                JSR   vg_draw
de_done         JMP   vg_end


data_end

; ================================================================ vectors
                ORG   $FFF2
                FDB   reset             ; SWI3
                FDB   reset             ; SWI2
                FDB   reset             ; FIRQ
                FDB   reset             ; IRQ
                FDB   reset             ; SWI
                FDB   reset             ; NMI (the console has none)
                FDB   reset             ; RESET
