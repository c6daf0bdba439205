; A system ROM of its own for the cartridge tests: it sets the machine up
; (stack, direct page on the VIA, the VIA's auxiliary control) and jumps to
; the first byte of the cartridge area, as a console that hands over to the
; cartridge does. A cartridge ends each frame with JSR wait (A = $20).
        ORG   $E000
reset   LDS   #$CC00
        LDA   #$D0
        TFR   A,DP
        SETDP $D0
        LDA   #$98          ; ACR: timer 1 one-shot on PB7, shift out, timer 2 timed
        STA   <$0B
        JMP   $0000
; The end-of-frame poll: the IFR read, then the instruction at $F1A0.
        ORG   $F19E
wait    BITA  <$0D
        BEQ   wait
        RTS
        ORG   $FFFE
        FDB   reset
