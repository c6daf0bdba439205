; The end of a test ROM's frame, where the console's own ROM has it: `wait`
; reads the VIA's interrupt flags at $F19E (DP = $D0, A = $20, the timer 2
; flag), so that the instruction after the read is at $F1A0, until timer 2
; has run out, then goes on to the ROM's `frame`; and the reset vector, to
; its `reset`. A test ROM ends a frame with
;         LDA   #$20
;         JMP   wait
; and INCLUDEs this file once (beside the test's own folder: tests/).
        ORG   $F19E
wait    BITA  <$0D
        BEQ   wait
        JMP   frame
        ORG   $FFFE
        FDB   reset
