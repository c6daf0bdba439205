; The cartridge's start: the look at its header at reset, its title while
; its words are added up, then the machine set as docs/cartridge-kit.md
; promises and the jump to its entry. Part of the system ROM (main.asm).

; cart_check: is there a cartridge, and is its header one for this ROM? A
; slot that reads 0 in all of the header's 16 bytes is empty. Out: A = 0
; empty, 1 a valid header (boot_frame adds up the words), or the rule the
; header breaks: CB_HEADER, CB_TABLE, CB_RAM, CB_ENTRY (main.asm; the
; title names it, cart_why).
cart_check
                LDX   #0
cc_empty        LDA   ,X+
                BNE   cc_some
                CMPX  #CART_TITLE
                BNE   cc_empty
                CLRA
                RTS
; Each $8C is CMPX #, which swallows the LDA after it: one RTS for three.
cc_bad_ram      LDA   #CB_RAM
                FCB   $8C
cc_bad_table    LDA   #CB_TABLE
                FCB   $8C
cc_bad_entry    LDA   #CB_ENTRY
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
                BHI   cc_bad_table
                LDD   CART_RAM_SIZE
                CMPD  #CART_RAM_MAX
                BHI   cc_bad_ram
                LDX   #CART_TITLE       ; 1-24 characters, then 0
cc_title        LDA   ,X+               ; (afterglow-cart has checked the
                BEQ   cc_tend           ; characters; others draw as spaces)
                CMPX  #CART_TITLE+CART_TITLE_MAX+1
                BNE   cc_title
cc_bad          LDA   #CB_HEADER
                RTS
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
                BLO   cc_bad_entry
                CMPD  CART_LENGTH
                BHS   cc_bad_entry
                LDA   #1                ; the words are added up under the title
                RTS

; boot_frame: the cartridge's title in the middle of the screen while its
; words are added up, SUM_WORDS a frame: a 32 KiB sum in one go would take
; ten frames' time. Words that do not add up to 0 send the cartridge back
; (CB_SUM: MOONDROP's title says so); otherwise it starts
; when the title has shown. main.asm makes sure the sum ends first.
boot_frame
                LDX   sum_at
                LDD   sum_acc
                LDY   #SUM_WORDS
bf_sum          CMPX  CART_LENGTH
                BEQ   bf_summed
                ADDD  ,X++
                LEAY  -1,Y              ; (LEAU would leave Z alone)
                BNE   bf_sum
bf_summed       STX   sum_at
                STD   sum_acc           ; 0 so far: on with the title
                BEQ   bf_count
                CMPX  CART_LENGTH       ; all of it, and not 0: refused
                BNE   bf_count
                INC   cart_bad          ; CB_SUM
                JMP   title_enter
bf_count        DEC   boot_left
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
; cartridge's entry. The sound is silenced and the controls read, then the
; cartridge's RAM is cleared (the stack's first bytes too), the
; executive's keeps what it needs; a frame begins as ex_frame would begin
; it. cart_bad goes to $FF: should the cartridge break the executive's RAM
; so that MOONDROP's title runs, the title says the cartridge crashed.
cart_start
                LDS   #$D000
                DEC   cart_bad
                LDA   #MODE_CART
                STA   mode
                LDA   #SCALE_POS
                JSR   vg_set_scale
                JSR   snd_init
                JSR   input_read        ; and the zero reference
                LDU   #$D000            ; then RAM, with what those calls
                LDD   #0                ; left on the stack
                TFR   D,X
                TFR   D,Y
cs_clear        PSHU  D,X,Y
                CMPU  #CART_RAM
                BNE   cs_clear
                STD   frame_count
                LDD   #FRAME_CYCLES
                STB   <VIA_T2CL
                STA   <VIA_T2CH
                ORCC  #$50
                JMP   [CART_ENTRY]
