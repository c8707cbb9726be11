10 PRINT "Hello"
