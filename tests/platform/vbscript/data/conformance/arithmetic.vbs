' Arithmetic operators: results, result types, promotion and precedence.
ok -3 ^ 2 = 9, "-3^2 is 9"
ok 2 ^ 3 ^ 2 = 64, "^ is left associative"
ok 2 ^ -1 = 0.5, "negative exponent"
ok TypeName(2 ^ 2) = "Double", "^ gives Double"
ok 5 \ 2 = 2, "5 \ 2"
ok -5 \ 2 = -2, "-5 \ 2 truncates"
ok 5.6 \ 2 = 3, "operands of \ are rounded first"
ok 2.5 \ 1 = 2, "2.5 rounds to 2 for \"
ok 3.5 \ 1 = 4, "3.5 rounds to 4 for \"
ok 7 Mod 3 = 1, "7 Mod 3"
ok -7 Mod 3 = -1, "Mod takes the sign of the dividend"
ok 7 Mod -3 = 1, "7 Mod -3"
ok 5.5 Mod 2 = 0, "5.5 rounds to 6 for Mod"
ok 10 / 4 = 2.5, "/"
ok TypeName(10 / 2) = "Double", "/ gives Double"
ok TypeName(1 + 1) = "Integer", "Integer + Integer"
ok TypeName(32767 + 1) = "Long", "Integer overflow becomes Long"
ok 32767 + 1 = 32768, "Integer overflow value"
ok TypeName(2147483647 + 1) = "Double", "Long overflow becomes Double"
ok 2147483647 + 1 = CDbl("2147483648"), "Long overflow value"
ok TypeName(300 * 300) = "Long", "Integer * Integer overflow"
ok 300 * 300 = 90000, "300 * 300"
ok TypeName(CByte(200) + CByte(100)) = "Integer", "Byte overflow becomes Integer"
ok TypeName(CByte(1) + CByte(2)) = "Byte", "Byte + Byte"
ok TypeName(1 + 1.5) = "Double", "Integer + Double"
ok TypeName(CSng(1) + 1) = "Single", "Single + Integer"
ok TypeName(CSng(1) + CLng(1)) = "Double", "Single + Long is Double"
ok TypeName(CCur(1) + 1) = "Currency", "Currency + Integer"
ok TypeName(True + True) = "Integer", "Boolean + Boolean"
ok True + True = -2, "True + True"
ok 2 + 3 * 4 = 14, "* before +"
ok (2 + 3) * 4 = 20, "parentheses"
ok 10 - 4 - 3 = 3, "- is left associative"
ok 2 * 3 Mod 4 = 2, "* before Mod"
ok 7 \ 2 * 2 = 1, "* before \"
ok 10 Mod 4 \ 2 = 0, "\ before Mod"
ok 1 + 2 & 3 = "33", "+ before &"
ok "5" + 3 = 8, "numeric text + number"
ok TypeName("5" + 3) = "Double", "text converted to Double"
ok "5" + "3" = "53", "text + text joins"
ok "5" - "3" = 2, "text - text is numeric"
ok Empty + 1 = 1, "Empty counts as 0"
ok TypeName(Empty + Empty) = "Integer", "Empty + Empty"
ok IsNull(Null + 1), "Null + 1"
ok IsNull(1 - Null), "1 - Null"
ok IsNull(Null * 2), "Null * 2"
ok IsNull(Null / 2), "Null / 2"
ok IsNull(-Null), "-Null"
ok "a" + Empty = "a", "text + Empty"
ok TypeName(-CByte(5)) = "Integer", "-Byte is Integer"
ok TypeName(-(-32768)) = "Long", "-(-32768)"
ok #1/2/2024# + 1 = #1/3/2024#, "Date + number"
ok TypeName(#1/2/2024# + 1) = "Date", "Date + number is Date"
ok #1/3/2024# - #1/1/2024# = 2, "Date - Date"
ok TypeName(#1/3/2024# - #1/1/2024#) = "Double", "Date - Date is Double"
ok 0.1 + 0.2 <> 0.3, "binary fractions"
ok CStr(0.1 + 0.2) = "0.3", "CStr shows 15 digits"
Dim e
On Error Resume Next
e = 1 / 0
ok Err.Number = 11, "1 / 0 is Division by zero: " & Err.Number
Err.Clear
e = 0 / 0
ok Err.Number = 6, "0 / 0 is Overflow: " & Err.Number
Err.Clear
e = 5 \ 0
ok Err.Number = 11, "5 \ 0"
Err.Clear
e = 5 Mod 0
ok Err.Number = 11, "5 Mod 0"
Err.Clear
e = "abc" + 1
ok Err.Number = 13, "text that is no number in +"
Err.Clear
e = 1E308 * 10
ok Err.Number = 6, "Double overflow"
Err.Clear
e = 3000000000 \ 1
ok Err.Number = 6, "\ beyond Long"
Err.Clear
e = (-8) ^ (1 / 3)
ok Err.Number = 5, "negative base, fractional exponent"
