' Date and time functions. The harness fixes the clock at 3/15/2024 2:30:45 PM.
ok Now = #3/15/2024 2:30:45 PM#, "Now"
ok Date = #3/15/2024#, "Date"
ok Time = #2:30:45 PM#, "Time"
ok Timer = 52245, "Timer counts seconds since midnight"
Dim d
d = #1/31/2024 13:45:30#
ok Year(d) = 2024 And Month(d) = 1 And Day(d) = 31, "Year Month Day"
ok Hour(d) = 13 And Minute(d) = 45 And Second(d) = 30, "Hour Minute Second"
ok TypeName(Year(d)) = "Integer", "the parts are Integers"
ok IsNull(Year(Null)), "Year(Null)"
ok Year("2/29/2000") = 2000, "parts of date text"
ok Weekday(#1/1/2024#) = 2, "1/1/2024 was a Monday"
ok Weekday(#1/1/2024#, vbMonday) = 1, "Weekday counted from Monday"
ok WeekdayName(1) = "Sunday", "WeekdayName"
ok WeekdayName(2, True) = "Mon", "WeekdayName abbreviated"
ok WeekdayName(1, False, vbMonday) = "Monday", "WeekdayName from Monday"
ok MonthName(1) = "January" And MonthName(12, True) = "Dec", "MonthName"
ok DateSerial(2024, 2, 30) = #3/1/2024#, "DateSerial carries days"
ok DateSerial(2024, 13, 1) = #1/1/2025#, "DateSerial carries months"
ok DateSerial(2024, 1, 0) = #12/31/2023#, "DateSerial day 0"
ok DateSerial(99, 1, 1) = #1/1/1999#, "two-digit years 30-99"
ok DateSerial(5, 1, 1) = #1/1/2005#, "two-digit years 0-29"
ok TimeSerial(25, 0, 0) = 1 + TimeSerial(1, 0, 0), "TimeSerial carries into days"
ok TimeSerial(1, -30, 0) = #12:30:00 AM#, "TimeSerial with negative minutes"
ok TimeSerial(14, 30, 0) = #2:30:00 PM#, "TimeSerial"
ok DateValue("1/15/2024 10:00") = #1/15/2024#, "DateValue"
ok TimeValue("1/15/2024 10:00") = #10:00:00 AM#, "TimeValue"
ok TimeValue("3:15 PM") = #15:15#, "TimeValue with PM"
ok DateAdd("d", 1, #1/31/2024#) = #2/1/2024#, "DateAdd d"
ok DateAdd("m", 1, #1/31/2024#) = #2/29/2024#, "DateAdd m keeps within the month"
ok DateAdd("m", -1, #3/31/2023#) = #2/28/2023#, "DateAdd m backwards"
ok DateAdd("yyyy", 1, #2/29/2024#) = #2/28/2025#, "DateAdd yyyy"
ok DateAdd("q", 1, #1/15/2024#) = #4/15/2024#, "DateAdd q"
ok DateAdd("ww", 2, #1/1/2024#) = #1/15/2024#, "DateAdd ww"
ok DateAdd("h", 25, #1/1/2024#) = #1/2/2024 1:00:00 AM#, "DateAdd h"
ok DateAdd("n", 90, #1/1/2024#) = #1/1/2024 1:30:00 AM#, "DateAdd n"
ok DateAdd("s", -1, #1/1/2024#) = #12/31/2023 11:59:59 PM#, "DateAdd s"
ok DateDiff("d", #1/1/2024#, #3/1/2024#) = 60, "DateDiff d"
ok DateDiff("d", #1/2/2024 11:00 PM#, #1/3/2024 1:00 AM#) = 1, "DateDiff d counts midnights"
ok DateDiff("m", #1/31/2024#, #2/1/2024#) = 1, "DateDiff m counts month boundaries"
ok DateDiff("yyyy", #12/31/2023#, #1/1/2024#) = 1, "DateDiff yyyy"
ok DateDiff("h", #1/1/2024 1:59 AM#, #1/1/2024 2:01 AM#) = 1, "DateDiff h"
ok DateDiff("n", #1/1/2024#, #1/1/2024 1:00 AM#) = 60, "DateDiff n"
ok DateDiff("s", #1/1/2024#, #1/1/2024 12:01:00 AM#) = 60, "DateDiff s"
ok DateDiff("d", #3/1/2024#, #1/1/2024#) = -60, "DateDiff backwards"
ok DateDiff("ww", #1/1/2024#, #1/15/2024#) = 2, "DateDiff ww counts Sundays"
ok DateDiff("w", #1/1/2024#, #1/20/2024#) = 2, "DateDiff w counts whole weeks"
ok DateDiff("q", #1/1/2024#, #12/31/2024#) = 3, "DateDiff q"
ok DatePart("yyyy", d) = 2024, "DatePart yyyy"
ok DatePart("q", d) = 1, "DatePart q"
ok DatePart("y", #2/1/2024#) = 32, "DatePart y"
ok DatePart("w", #1/1/2024#) = 2, "DatePart w"
ok DatePart("ww", #1/1/2024#) = 1, "DatePart ww"
ok DatePart("ww", #1/7/2024#) = 2, "DatePart ww of the first Sunday"
ok DatePart("ww", #12/31/2024#) = 53, "DatePart ww at the year's end"
ok DatePart("ww", #1/1/2021#, vbMonday, vbFirstFourDays) = 53, "ISO-style week of 1/1/2021"
ok DatePart("h", d) = 13, "DatePart h"
' Date arithmetic and comparison.
ok #1/2/2024# > #1/1/2024#, "dates compare"
ok CDate("1/1/2024") + 0.5 = #1/1/2024 12:00:00 PM#, "half a day"
ok CDbl(#12/30/1899#) = 0, "the day 0"
ok CDbl(#12/29/1899 6:00:00 AM#) = -1.25, "dates before day 0 keep the time as a positive fraction"
ok Day(CDate(-1.25)) = 29 And Hour(CDate(-1.25)) = 6, "parts of a negative date"
ok IsDate("2/30/2024") = False, "no February 30"
Dim r
On Error Resume Next
r = DateAdd("x", 1, Now)
ok Err.Number = 5, "unknown interval"
Err.Clear
r = DateSerial(10000, 1, 1)
ok Err.Number = 5, "a date after 9999"
Err.Clear
r = CDate(3000000)
ok Err.Number = 6, "CDate of a number beyond the dates"
On Error GoTo 0

' Null dates give Null once the other arguments are checked.
Sub ExpectError(text, number)
    On Error Resume Next
    Dim v
    v = Eval(text)
    ok Err.Number = number, text & " raises " & number & ": " & Err.Number
End Sub
Sub ExpectNull(text)
    On Error Resume Next
    Dim v
    v = 0
    v = Eval(text)
    ok Err.Number = 0 And IsNull(v), text & " is Null: " & Err.Number
End Sub
ExpectNull "DateAdd(""d"", 1, Null)"
ExpectError "DateAdd(""x"", 1, Null)", 5
ExpectError "DateAdd(""d"", Null, Null)", 94
ExpectNull "Weekday(Null)"
ExpectNull "Weekday(Null, 2)"
ExpectError "Weekday(Null, 9)", 5
ExpectError "Weekday(Null, Null)", 94
ExpectNull "MonthName(Null)"
ExpectError "MonthName(13)", 5
ExpectError "MonthName(0, True)", 5
ExpectError "MonthName(Null, ""maybe"")", 13
ok MonthName(2) = "February" And MonthName(2, True) = "Feb", "MonthName"
