	PRAGMA	autobranchlength,qrts,6800compat,6809conv
	ORG	$FFE0
start	BNE	loop@
	BMI	?RTS
loop@	INX
	CLRD
	BEQ	?RTS
	RTS
	BRA	>loop@

loop@	LDA	0,X
	LDA	[0,Y]
	LDA	*+2
	JMP	*
	*PRAGMAPUSH	noforwardrefmax
	PRAGMA	noforwardrefmax,noindex0tonone
	LDA	fwd,X
	*PRAGMAPOP	noforwardrefmax
	OPT	frob,c
	FCC	"AB",13,0
	FCN	/x/
	FCS	/y/
	FQB	$12345678
	REORG
fwd	EQU	0
	ENDC
	END	start
