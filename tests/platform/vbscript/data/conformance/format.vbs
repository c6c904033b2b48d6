' The Format functions, in their US English forms.
ok FormatNumber(1234.5) = "1,234.50", "FormatNumber defaults"
ok FormatNumber(1234.5, 0) = "1,235", "FormatNumber without decimals rounds half away from zero"
ok FormatNumber(0.125, 2) = "0.13", "FormatNumber 0.125"
ok FormatNumber(-1234.567, 1) = "-1,234.6", "FormatNumber of a negative number"
ok FormatNumber(0.5, 2, 0) = ".50", "FormatNumber without leading digit"
ok FormatNumber(-5, 0, -1, -1) = "(5)", "FormatNumber with parentheses"
ok FormatNumber(1234567, 0, -1, 0, 0) = "1234567", "FormatNumber without grouping"
ok FormatNumber("12.3") = "12.30", "FormatNumber of text"
ok FormatNumber(-0.001, 2) = "0.00", "no minus sign for a zero result"
ok FormatCurrency(1234.5) = "$1,234.50", "FormatCurrency"
ok FormatCurrency(-3) = "($3.00)", "FormatCurrency of a negative amount"
ok FormatCurrency(-3, 2, -1, 0) = "-$3.00", "FormatCurrency without parentheses"
ok FormatPercent(0.1234) = "12.34%", "FormatPercent"
ok FormatPercent(0.5, 0) = "50%", "FormatPercent without decimals"
Dim d
d = #3/5/2024 2:07:09 PM#
ok FormatDateTime(d) = "3/5/2024 2:07:09 PM", "FormatDateTime general"
ok FormatDateTime(d, vbLongDate) = "Tuesday, March 5, 2024", "FormatDateTime long date"
ok FormatDateTime(d, vbShortDate) = "3/5/2024", "FormatDateTime short date"
ok FormatDateTime(d, vbLongTime) = "2:07:09 PM", "FormatDateTime long time"
ok FormatDateTime(d, vbShortTime) = "14:07", "FormatDateTime short time"
ok FormatDateTime(#3/5/2024#) = "3/5/2024", "FormatDateTime of a date only"
ok FormatDateTime(#9:05:00 AM#) = "9:05:00 AM", "FormatDateTime of a time only"
Dim r
On Error Resume Next
r = FormatNumber("abc")
ok Err.Number = 13, "FormatNumber of other text"
Err.Clear
r = FormatDateTime(d, 7)
ok Err.Number = 5, "unknown date format"
