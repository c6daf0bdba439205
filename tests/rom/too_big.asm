; A program one byte too long for the system ROM: its last byte would
; land on $0000 past the end of the image. The build must refuse it.
                ORG   $E000
                FILL  $12,8192
                FCB   $34
