; A system ROM of the tests' own (the command line's, the front end's change
; of ROM image): every frame it draws one horizontal line from the centre to
; the right (screen row 120, columns 97-144), so that its picture is told
; apart from the built-in game's.
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        LDA   #$98          ; ACR: timer 1 one-shot on PB7, shift out, timer 2 timed
        STA   <$0B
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
        CLR   <$01          ; Y rate 0 on channel 0
        CLR   <$00
        LDA   #$01
        STA   <$00
        LDA   #$04          ; X rate: 4 units a cycle to the right
        STA   <$01
        LDA   #$FF          ; beam on
        STA   <$0A
        LDD   #2000
        STB   <$04
        STA   <$05
ramp    LDA   <$0D
        BITA  #$40
        BEQ   ramp
        CLR   <$0A          ; beam off
        LDA   #$20
        JMP   wait
        INCLUDE "../frame_wait.asm"
