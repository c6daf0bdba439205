; hello: a cartridge's smallest useful program. Text, a diamond that the
; joystick moves, a beep on button 1. Build: afterglow-asm hello.asm
; -o hello.bin --origin 0 -I ../ && afterglow-cart hello.bin
                INCLUDE "afterglow.inc"

                ORG   $0000
                FCC   "GLOW"            ; the header (docs/cartridge-kit.md)
                FCB   CART_FORMAT_1,EX_TABLE_VERSION
                FDB   start
                FDB   0,0               ; length, checksum: afterglow-cart
                FDB   ram_end-CART_RAM
                FDB   0
                FCC   "HELLO"
                FCB   0

start           JSR   ex_frame          ; one pass a frame
                LDA   ex_joy_y          ; the stick moves the diamond
                BSR   step
                ADDA  pos_y
                STA   pos_y
                LDA   ex_joy_x
                BSR   step
                ADDA  pos_x
                STA   pos_x
                LDA   ex_new            ; button 1 just pressed: a beep on A
                BITA  #BUTTON_1
                BEQ   draw
                CLRA
                LDX   #beep
                JSR   ex_sfx
draw            LDX   #hello            ; the text, large, near the top
                LDD   #$50C4            ; Y 80, X -60
                LDY   #SCALE_BIG
                JSR   ex_print          ; (which ends its object)
                JSR   ex_begin          ; the diamond where the stick took it
                LDD   pos_y
                JSR   ex_moveto
                LDX   #diamond
                LDD   #SCALE_POS*256+BRI_FULL
                JSR   ex_list
                JSR   ex_end
                BRA   start
step            ASRA                    ; A = stick / 32 rounded: -4..4, 0 at rest
                ASRA
                ASRA
                ASRA
                INCA
                ASRA
                RTS

hello           FCC   "HELLO"
                FCB   0
diamond         FCB   VL_MOVE,0,-8,VL_DRAW,8,8,VL_DRAW,-8,8,VL_DRAW,-8,-8,VL_DRAW,8,-8,VL_END
beep            FDB   140               ; 670 Hz, steady at 15, for 10 frames
                FCB   0,15
                FDB   0
                FCB   0,10,0

                ORG   CART_RAM
pos_y           RMB   1                 ; the diamond's position, units
pos_x           RMB   1
ram_end
