; The executive's routine table: the only addresses of this ROM that a
; cartridge may call. One JMP an entry from $E002, in the order of
; kit/afterglow.inc and docs/cartridge-kit.md; entries are only ever
; appended, so that a cartridge built against an older table still runs.
; main.asm refuses to assemble when an entry is not where the kit says.

exec_table      FCB   EX_TABLE_VERSION
                FCB   (tbl_end-tbl_first)/3
tbl_first       JMP   ex_frame_r        ; ex_frame
                JMP   vg_begin          ; ex_begin
                JMP   vg_end            ; ex_end
                JMP   vg_moveto         ; ex_moveto
                JMP   vg_move           ; ex_move
                JMP   vg_draw           ; ex_draw
                JMP   vg_set_scale      ; ex_scale
                JMP   vg_bright         ; ex_bright
                JMP   ex_list_r         ; ex_list
                JMP   vg_list           ; ex_shape
                JMP   vg_dot            ; ex_dot
                JMP   ex_dots_r         ; ex_dots
                JMP   ex_print_r        ; ex_print
                JMP   print_str         ; ex_text
                JMP   ex_controls_r     ; ex_controls
                JMP   mus_start         ; ex_tune
                JMP   ex_sfx_r          ; ex_sfx
                JMP   sfx_off           ; ex_sfx_stop
                JMP   snd_init          ; ex_silence
                JMP   rand              ; ex_random
                JMP   ex_score_add_r    ; ex_score_add
                JMP   ex_score_print_r  ; ex_score_print
                JMP   ex_sincos_r       ; ex_sincos
                JMP   ex_rotate_r       ; ex_rotate
tbl_end
