	ORG	$FFF0
start	ldy	later,pcr
	ldy	<later,pc
	lda	[>later,PCR]
	leax	<<later,x
later	fcb	1,2,3,4,5,6,7,8
	END	start
