' Math functions.
' The first Rnd(0) of an engine repeats the start value of the generator.
ok Rnd(0) = 327680 / 16777216, "the first Rnd(0) is 0.01953125: " & Rnd(0)
ok Rnd(0) = 0.01953125, "and stays until Rnd moves on"
ok Abs(-5) = 5, "Abs"
ok Abs(5.5) = 5.5, "Abs of a Double"
ok TypeName(Abs(-5)) = "Integer", "Abs keeps the type"
ok IsNull(Abs(Null)), "Abs(Null)"
ok Abs(Empty) = 0, "Abs(Empty)"
ok Round(Atn(1) * 4, 10) = 3.1415926536, "Atn"
ok Cos(0) = 1, "Cos"
ok Sin(0) = 0, "Sin"
ok Round(Tan(Atn(1)), 10) = 1, "Tan"
ok Exp(0) = 1, "Exp"
ok Round(Exp(1), 6) = 2.718282, "Exp(1)"
ok Log(1) = 0, "Log"
ok Round(Log(Exp(2)), 10) = 2, "Log of Exp"
ok Sqr(16) = 4, "Sqr"
ok Fix(2.7) = 2, "Fix"
ok Fix(-2.7) = -2, "Fix of a negative number"
ok Int(2.7) = 2, "Int"
ok Int(-2.7) = -3, "Int of a negative number"
ok TypeName(Int(2.7)) = "Double", "Int keeps Double"
ok TypeName(Int(5)) = "Integer", "Int keeps Integer"
ok Int("3.9") = 3, "Int of text"
ok IsNull(Int(Null)), "Int(Null)"
ok Sgn(-3) = -1 And Sgn(0) = 0 And Sgn(2.5) = 1, "Sgn"
ok TypeName(Sgn(2.5)) = "Integer", "Sgn gives an Integer"
ok Round(2.5) = 2, "Round to even (2.5)"
ok Round(3.5) = 4, "Round to even (3.5)"
ok Round(-2.5) = -2, "Round(-2.5)"
ok Round(2.45, 1) = 2.4, "Round(2.45, 1)"
ok Round(2.55, 1) = 2.6, "Round(2.55, 1)"
ok Round(1.23456, 3) = 1.235, "Round to 3 places"
ok Round(12) = 12, "Round of a whole number"
ok TypeName(Round(2.5)) = "Double", "Round keeps Double"
' Rnd and Randomize.
Dim r, i, ok1, first, second
ok1 = True
For i = 1 To 1000
    r = Rnd
    If r < 0 Or r >= 1 Then ok1 = False
Next
ok ok1, "Rnd lies in [0, 1)"
ok TypeName(Rnd) = "Single", "Rnd gives a Single"
r = Rnd(-1)
Randomize 42
first = Rnd
r = Rnd(-1)
Randomize 42
second = Rnd
ok first = second, "Rnd(-1) then Randomize with the same seed repeats"
r = Rnd
ok Rnd(0) = r, "Rnd(0) repeats the last number"
ok Rnd(-5) = Rnd(-5), "a negative argument gives the same number"
Randomize
ok Rnd < 1, "Randomize without a seed"
' Errors.
On Error Resume Next
r = Sqr(-1)
ok Err.Number = 5, "Sqr of a negative number"
Err.Clear
r = Log(0)
ok Err.Number = 5, "Log(0)"
Err.Clear
r = Exp(1000)
ok Err.Number = 6, "Exp overflow"
Err.Clear
r = Round(1.5, -1)
ok Err.Number = 5, "Round with negative places"
Err.Clear
r = Sgn(Null)
ok Err.Number = 94, "Sgn(Null)"
Err.Clear
On Error GoTo 0

' Round keeps the Boolean subtype.
ok TypeName(Round(True)) = "Boolean" And Round(True) = True, "Round(True): " & TypeName(Round(True))
ok TypeName(Round(False)) = "Boolean", "Round(False)"
