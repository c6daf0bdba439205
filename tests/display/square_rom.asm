; A system ROM of its own for the vector picture's tests: every frame it
; draws one square, 4,000 beam units a side, at full brightness. The word at
; $FFF0 is its fall per frame in steps of 8 beam units: 0 keeps it still,
; anything else lets it fall at that steady speed from near the top of the
; beam area to near the bottom, then start over. A test patches that word
; in the assembled image.
light   EQU   $C800         ; shift register byte for the next stroke: $FF lit, 0 dark
pos     EQU   $C802         ; how far down the square is, in steps of 8 beam units
START   EQU   100
LAST    EQU   3800
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        LDA   #$98          ; ACR: timer 1 one-shot on PB7, shift out, timer 2 timed
        STA   <$0B
        LDD   #START
        STD   pos
frame   LDD   #30000
        STB   <$08
        STA   <$09
        LDA   #$CC          ; ZERO
        STA   <$0C
        CLR   <$01          ; zero reference on channel 1
        LDA   #$02
        STA   <$00
        LDA   #$01
        STA   <$00
        LDA   #$7F          ; brightness on channel 2
        STA   <$01
        LDA   #$04
        STA   <$00
        LDA   #$01
        STA   <$00
        LDA   #$CE          ; ZERO released
        STA   <$0C
        CLR   light         ; dark: up 16,384 and left 2,048 from the centre
        LDA   #64
        LDB   #-8
        LDX   #255
        BSR   stroke
        LDA   #-8           ; dark: down by the fall so far
        CLRB
        LDX   pos
        BSR   stroke
        LDA   #$FF          ; the square: right, down, left, up
        STA   light
        CLRA
        LDB   #16
        LDX   #249
        BSR   stroke
        LDA   #-16
        CLRB
        BSR   stroke
        CLRA
        LDB   #-16
        BSR   stroke
        LDA   #16
        CLRB
        BSR   stroke
        LDD   pos           ; the next frame's place
        ADDD  speed
        CMPD  #LAST
        BLS   keep
        LDD   #START
keep    STD   pos
        LDA   #$20
        JMP   wait
; One stroke: Y rate in A, X rate in B (beam units a cycle, positive up and
; right), X + 1 cycles long, lit as `light` says. X is kept.
stroke  STA   <$01          ; Y rate on channel 0
        CLR   <$00
        LDA   #$01
        STA   <$00
        STB   <$01          ; X rate
        LDA   light
        STA   <$0A
        TFR   X,D
        STB   <$04
        STA   <$05
ramp    LDA   <$0D
        BITA  #$40
        BEQ   ramp
        CLR   <$0A          ; beam off
        RTS
        ORG   $FFF0
speed   FDB   0
        INCLUDE "../frame_wait.asm"
