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

; The cartridge kit's names: the routine table's addresses, the
; executive's public RAM, the cartridge header, the VIA's registers.
                INCLUDE "../kit/afterglow.inc"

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

; ---------------------------------------------------------------- game
MODE_TITLE      EQU   0
MODE_PLAY       EQU   1
MODE_TEST       EQU   2
MODE_CART       EQU   3         ; a cartridge runs: the frame returns to it
MODE_BOOT       EQU   4         ; a cartridge's title before it starts
BOOT_FRAMES     EQU   75        ; frames the cartridge's title shows
SUM_WORDS       EQU   256       ; cartridge words added up a frame under its title
; Why a cartridge did not start (cart_bad; the title's line, cart_why):
CB_SUM          EQU   1         ; its words do not add up to 0
CB_HEADER       EQU   2         ; magic, format, title or length
CB_TABLE        EQU   3         ; needs a newer table than this ROM's
CB_RAM          EQU   4         ; asks for more RAM than there is
CB_ENTRY        EQU   5         ; entry not past the title and inside the length
CB_CRASHED      EQU   6         ; from here on ($FF from cart_start): it ran and broke the executive

GS_READY        EQU   0         ; level intro, lander waits at the top
GS_FLY          EQU   1
GS_LANDED       EQU   2
GS_CRASHED      EQU   3
GS_OVER         EQU   4
GS_ENTRY        EQU   5         ; a place in the high-score table: initials asked for

ATTRACT_DELAY   EQU   500       ; title frames without input before the attract mode
ATTRACT_SEED    EQU   $5EED
SCALE_LANDER    EQU   11        ; lander shape: one rate unit = 12 beam units
SCALE_TERRAIN   EQU   31        ; terrain: X rate 64 gives 16 units a segment
BRI_TEXT        EQU   $6C
BRI_GROUND      EQU   $50
BRI_DIM         EQU   $30
LANDER_FOOT     EQU   6         ; feet below the lander's centre, units
LANDER_HALF     EQU   8         ; feet either side of the centre, units (7.5)
SAFE_VY         EQU   $FF80     ; slowest allowed descent: -0.5 units a frame
SAFE_VX         EQU   $60       ; at most 0.375 units a frame sideways
LY_TOP          EQU   96        ; highest position of the lander
LY_SPAWN        EQU   84        ; where a lander appears: its top 14 units under the gauges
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
TURN_DEAD       EQU   8         ; joystick within this of the centre: no turning
ENTRY_FRAMES    EQU   750       ; initials entry waits this long without input

; ================================================================ RAM
; $C000-$C0FF is the executive's: a cartridge reads the first six bytes
; (the kit's ex_frames, ex_held, ex_new, ex_joy_x, ex_joy_y) and owns
; everything from $C100 up. MOONDROP's own variables live there too.
                ORG   $C000
frame_count     RMB   2         ; frames since reset
btn_held        RMB   1         ; buttons 1-4 held now (bits 0-3, 1 = held)
btn_new         RMB   1         ; buttons pressed this frame
joy_x           RMB   1         ; joystick, signed: -128 left .. 127 right (pot - 128)
joy_y           RMB   1         ; joystick, signed: -128 down .. 127 up
joy_r           RMB   1         ; successive approximation result
game_time       RMB   1         ; frames since the game began, wraps
reset_frames    RMB   1         ; frames since reset, stops at 255
mode            RMB   1         ; MODE_xxx
rnd             RMB   2         ; random generator state, never 0
rnd_n           RMB   1
vg_scale_v      RMB   1         ; current drawing scale (timer 1 latch low)
numbuf          RMB   8         ; number printing: up to six digits and a 0
tmp0            RMB   1
tmp1            RMB   1
tmp2            RMB   1
tmp3            RMB   1
cnt             RMB   1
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
snd_regs        RMB   11        ; sound registers 0-10 as sent each frame
snd_mixer       RMB   1         ; register 7
mus_on          RMB   1         ; title music playing
sfx_boom        RMB   1         ; frames left of the explosion
mus_chan        RMB   24        ; three channels of 8 bytes (see MC_xxx)
sfx_vol         RMB   1         ; beep on channel B: volume now, falls 1 a frame
sfx_per         RMB   2         ; its tone period
sfx_left        RMB   3         ; effects: frames left + 1 a channel, 0 = none
sfx_level       RMB   3         ; volume now (16 = the envelope)
sfx_decay       RMB   3         ; frames a volume step
sfx_dcnt        RMB   3         ; frames to the next step
snd_ram_end                     ; snd_init clears snd_regs up to here: sound only between
boot_left       RMB   1         ; frames before the cartridge starts
cart_bad        RMB   1         ; why the cartridge did not start (CB_xxx), $FF while it runs
sum_at          RMB   2         ; the next cartridge word to add up
sum_acc         RMB   2         ; the words' sum so far
exec_ram_end

                ORG   $C100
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
test_time       RMB   1         ; test screen: frames on the current tone
test_chan       RMB   1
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
hs_table        RMB   HS_COUNT*HS_SIZE ; best first: score (2), initials (3), 0
ent_rank        RMB   1         ; the entry being named, 0-4
ent_pos         RMB   1         ; the initial being chosen, 0-2
ent_rep         RMB   1         ; frames before a held joystick steps again
ent_time        RMB   2         ; frames left without input before the entry closes
pts_cache       RMB   8         ; num_cached: the landing's points shown
pad_lx          RMB   16        ; at a pad's first segment: its label's X
hs_rows         RMB   HS_COUNT*12 ; the table as text: "1 ABC  1234", 0
turn_acc        RMB   1         ; analog turning: 128ths of a step gathered
test_circle     RMB   3*34      ; the test screen's circle (circle_make)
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

                INCLUDE "table.asm"
                INCLUDE "boot.asm"
                INCLUDE "cart.asm"
                INCLUDE "exec.asm"
                INCLUDE "game.asm"

code_end

; The code must end before the frame wait; the data before the vectors.
; A violation names itself as an undefined symbol.
                IF    ((code_end-frame_wait-1)>>31)&1
                ELSE
                FCB   error_code_runs_into_the_frame_wait_at_F19C
                ENDIF
                IF    ((exec_ram_end-CART_RAM-1)>>31)&1
                ELSE
                FCB   error_executive_ram_runs_into_the_cartridge_ram
                ENDIF
                IF    (frame_count-ex_frames)|(btn_held-ex_held)|(btn_new-ex_new)|(joy_x-ex_joy_x)|(joy_y-ex_joy_y)
                FCB   error_public_ram_is_not_where_the_kit_says
                ENDIF
                IF    (tbl_first-ex_frame)|(tbl_end-ex_rotate-3)
                FCB   error_the_table_is_not_where_the_kit_says
                ENDIF
                IF    ((BOOT_FRAMES-2-$4000/SUM_WORDS)>>31)&1
                FCB   error_a_full_cartridge_is_not_added_up_before_its_title_ends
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

                INCLUDE "data.asm"

; ================================================================ more code
; The code that does not fit below the frame wait lives here, after the
; data: more of the executive, MOONDROP's zoomed view and high-score
; table, the test screen.
                INCLUDE "exec_more.asm"
                INCLUDE "game_view.asm"
                INCLUDE "test_screen.asm"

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
