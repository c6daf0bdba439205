; A test cartridge of $0123 bytes: it reads its own first and last bytes,
; the byte past its end and the area's last byte ($7FFF), writes $5A to all
; four and reads them again, and leaves the eight bytes in RAM at $C800 for
; the tests to look at. Then every frame it draws one stroke whose rates
; come from what it read (a mapping fault moves or bends the stroke), with
; channel A of the sound generator playing a tone set from the cartridge.
        SETDP $D0
report  EQU   $C800
last    EQU   $0122         ; the image's last byte
        ORG   $0000
start   LDX   #report       ; its opcode, $8E, is the byte at $0000
        LDA   $0000
        STA   ,X+
        LDA   last
        STA   ,X+
        LDA   last+1
        STA   ,X+
        LDA   $7FFF
        STA   ,X+
        LDA   #$5A          ; writes to the cartridge area change nothing
        STA   $0000
        STA   last
        STA   last+1
        STA   $7FFF
        LDA   $0000
        STA   ,X+
        LDA   last
        STA   ,X+
        LDA   last+1
        STA   ,X+
        LDA   $7FFF
        STA   ,X+
; The tone: register, value pairs through the sound bus, $FF ends.
        LDA   #$81          ; port B: multiplexer off, RAMP released, sound bus idle
        STA   <$00
        LDY   #sound
snd     LDD   ,Y++
        CMPA  #$FF
        BEQ   frame
        STA   <$01          ; latch the register number
        LDA   #$99
        STA   <$00
        LDA   #$81
        STA   <$00
        STB   <$01          ; write the value
        LDA   #$91
        STA   <$00
        LDA   #$81
        STA   <$00
        BRA   snd
frame   LDD   #30000        ; timer 2: the frame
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
        LDA   report+2      ; Y rate: every zero it should have read, ORed
        ORA   report+3
        ORA   report+4+2
        ORA   report+4+3
        STA   <$01
        CLR   <$00          ; channel 0
        LDA   #$01
        STA   <$00
        LDA   report+1      ; X rate: the last byte as read
        STA   <$01
        LDA   #$FF          ; beam on
        STA   <$0A
        LDD   #1000
        STB   <$04
        STA   <$05
ramp    LDA   <$0D
        BITA  #$40
        BEQ   ramp
        CLR   <$0A          ; beam off
        LDA   #$20
        JSR   $F19E
        BRA   frame
sound   FCB   0,$C8         ; tone A period 200: 468.75 Hz
        FCB   1,0
        FCB   7,$3E         ; tone A alone
        FCB   8,$0F         ; its level, full
        FCB   $FF,$FF
        ORG   last
        FCB   $0C           ; the last byte, also the stroke's X rate
