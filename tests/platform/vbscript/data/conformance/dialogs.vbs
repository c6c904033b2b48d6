' MsgBox and InputBox go to the host; this harness answers with the defaults.
Dim r
r = MsgBox("Hello")
ok r = vbOK, "MsgBox returns OK"
r = MsgBox("Continue?", vbYesNo + vbQuestion, "Title")
ok r = vbYes, "MsgBox with Yes and No returns Yes"
MsgBox "as a statement"
r = InputBox("Name?", "Title", "default")
ok r = "default", "InputBox returns its default text"
ok TypeName(InputBox("Name?")) = "String", "InputBox gives a String"
