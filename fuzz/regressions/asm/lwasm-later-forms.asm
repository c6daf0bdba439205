 ORG $1000
 PRAGMA m80ext,cescapes
pt STRUCT
x RMB 2
y RMB 1
 ENDSTRUCT
rec STRUCT
a RMB 1
p pt
 ENDS
v rec
! LDD #'FN
 BNE <
 BEQ >
 FCC "a\r\n\x41\101"
		#LDA	comment
 IFP1
 FCB sizeof{rec},rec.p.y
 ENDC
! NOP
 ORG $1001
 FCB 1
 INCLUDEBIN none.bin
