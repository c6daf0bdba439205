m	MACRO
	m	\1,\1
	ENDM
n	MACRO
	FCB	{1}
	FCC	/\0\*/
	ENDM
	n	1,2,3
	n
	m	x
	ENDM
o	MACRO
