0010 start	LDY	#T2 +T1
0020	FDB	"AB,.,@17,17Q,0FFH,101B,&9
# a comment
! NOP
q = 5
r=6
	FCB	6^3&5,1&&0||1,5!2,^1&$FF
	ZMB	3
	ZMD	q
	RMD	r
	BSZ	2
here	LEAX	here,PCR
	LDA	<$C00D
T2	EQU	T1-1
T1	EQU	$10
	ERROR	stop
