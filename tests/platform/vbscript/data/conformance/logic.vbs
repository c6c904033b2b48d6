' Logical operators on Booleans, whole numbers and Null.
ok False = (True And False), "And"
ok True = (True Or False), "Or"
ok False = (True Xor True), "Xor"
ok False = (True Eqv False), "Eqv"
ok True = (False Imp False), "Imp"
ok False = (True Imp False), "True Imp False"
ok Not True = False, "Not True"
ok 8 = (12 And 10), "bitwise And"
ok 14 = (12 Or 10), "bitwise Or"
ok 6 = (12 Xor 10), "bitwise Xor"
ok Not 0 = -1, "Not 0"
ok Not 5 = -6, "Not 5"
ok TypeName(Not CByte(5)) = "Byte", "Not Byte"
ok Not CByte(5) = 250, "Not Byte value"
ok TypeName(12 And 10) = "Integer", "Integer And Integer"
ok TypeName(CLng(12) And 10) = "Long", "Long And Integer"
ok False = (Null And False), "Null And False"
ok IsNull(Null And True), "Null And True"
ok True = (Null Or True), "Null Or True"
ok IsNull(Null Or False), "Null Or False"
ok IsNull(Null Xor True), "Null Xor"
ok IsNull(Not Null), "Not Null"
ok True = (False Imp Null), "False Imp Null"
ok True = (Null Imp True), "Null Imp True"
ok IsNull(True Imp Null), "True Imp Null"
ok Not 1 = 2, "Not binds looser than ="
ok -2 = (Not 1), "Not 1 is -2"
ok CBool(1 = 1 And 2 = 2), "= before And"
ok CBool(True Or False And False), "And before Or"
ok Not (True Xor True Or True), "Or before Xor"
ok True = (5 > 3), "comparison gives Boolean"

' Texts convert as CBool and the numbers' conversions do: "True", "False", "#TRUE#",
' "#FALSE#" and numbers' texts. Next to a Boolean, a text or Null a text is a
' Boolean; next to Empty, a Byte or an Integer an Integer; else a Long.
Sub ExpectLogic(text, value, expectedType)
    Dim v
    v = Eval(text)
    ok v = value And TypeName(v) = expectedType, text & " is the " & expectedType & " " & value & ": " & TypeName(v) & " " & v
End Sub
ExpectLogic "Not ""True""", False, "Boolean"
ExpectLogic "Not ""#FALSE#""", True, "Boolean"
ExpectLogic "Not "" false """, True, "Boolean"
ExpectLogic "Not ""5""", -6, "Long"
ExpectLogic """True"" And True", True, "Boolean"
ExpectLogic """#TRUE#"" Or False", True, "Boolean"
ExpectLogic """True"" Xor ""False""", True, "Boolean"
ExpectLogic """False"" Eqv False", True, "Boolean"
ExpectLogic """True"" Imp ""False""", False, "Boolean"
ExpectLogic """5"" And ""2""", True, "Boolean"
ExpectLogic """0"" Or False", False, "Boolean"
ExpectLogic """True"" And 6", 6, "Integer"
ExpectLogic """12"" And 10", 8, "Integer"
ExpectLogic """12"" Xor Empty", 12, "Integer"
ExpectLogic """12"" Or CByte(1)", 13, "Integer"
ExpectLogic """12"" Or CLng(1)", 13, "Long"
ExpectLogic """#FALSE#"" Imp 2.5", -1, "Long"
ExpectLogic "Null And ""False""", False, "Boolean"
ExpectLogic "Null Or ""True""", True, "Boolean"
ok IsNull(Null And "True") And IsNull(Null Or "False") And IsNull("True" Xor Null), "texts with Null"
Dim entered
entered = False
If (Not "#FALSE#") Then entered = True
ok entered, "If (Not ""#FALSE#"") Then"
Sub ExpectLogicError(text, number)
    On Error Resume Next
    Dim v
    v = Eval(text)
    ok Err.Number = number, text & " raises " & number & ": " & Err.Number
End Sub
ExpectLogicError "Not ""yes""", 13
ExpectLogicError """abc"" And True", 13
ExpectLogicError "Null Or ""abc""", 13
ExpectLogicError """40000"" And 1", 6
