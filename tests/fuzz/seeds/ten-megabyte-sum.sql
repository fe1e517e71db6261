-- A sum of 5,242,880 terms (10 MB) once overflowed the stack of the adapter's emitter.
SELECT 1{repeat 5242879:+1} FROM DUAL
