 NOP
 INCLUDE "/etc/passwd"
 INCLUDE ../../rom/main.asm
