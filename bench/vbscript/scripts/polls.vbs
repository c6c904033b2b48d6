' The counting loop as the scripting host runs it when the script defines TN_OnReceive
' and TN_OnSend: after every statement a poll for events, before every statement a
' stop hook.
Dim i, s
If TN.InternalTNF_Stop(3) Then Err.Raise 1100 + vbObjectError
s = 0
TN.InternalTNF_PrepareOnEvents
If TN.InternalTNF_Stop(6) Then Err.Raise 1100 + vbObjectError
For i = 1 To 2000000
TN.InternalTNF_PrepareOnEvents
If TN.InternalTNF_Stop(9) Then Err.Raise 1100 + vbObjectError
    s = s + i
TN.InternalTNF_PrepareOnEvents
If TN.InternalTNF_Stop(12) Then Err.Raise 1100 + vbObjectError
Next
TN.InternalTNF_PrepareOnEvents
If TN.InternalTNF_Stop(15) Then Err.Raise 1100 + vbObjectError
report s
Sub TN_OnReceive()
TN.InternalTNF_LeaveEvent
End Sub
Sub TN_OnSend()
TN.InternalTNF_LeaveEvent
End Sub
