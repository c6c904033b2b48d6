' The counting loop with a stop hook before every statement, as the scripting host
' runs scripts.
Dim i, s
If TN.InternalTNF_Stop(2) Then Err.Raise 1100 + vbObjectError
s = 0
If TN.InternalTNF_Stop(4) Then Err.Raise 1100 + vbObjectError
For i = 1 To 2000000
If TN.InternalTNF_Stop(6) Then Err.Raise 1100 + vbObjectError
    s = s + i
If TN.InternalTNF_Stop(8) Then Err.Raise 1100 + vbObjectError
Next
If TN.InternalTNF_Stop(10) Then Err.Raise 1100 + vbObjectError
report s
