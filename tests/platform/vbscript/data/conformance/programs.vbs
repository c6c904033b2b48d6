' Small programs of the kind scripts contain: parsing, checksums, queues, sorting.
Option Explicit

Function HexToBytes(text)
    Dim parts, i, result()
    parts = Split(Trim(text), " ")
    ReDim result(UBound(parts))
    For i = 0 To UBound(parts)
        result(i) = CLng("&H" & parts(i))
    Next
    HexToBytes = result
End Function

Function BytesToHex(bytes)
    Dim i, s
    s = ""
    For i = LBound(bytes) To UBound(bytes)
        If i > LBound(bytes) Then s = s & " "
        s = s & Right("0" & Hex(bytes(i)), 2)
    Next
    BytesToHex = s
End Function

Function Crc16Modbus(bytes)
    Dim crc, i, j
    crc = &HFFFF&
    For i = 0 To UBound(bytes)
        crc = crc Xor bytes(i)
        For j = 1 To 8
            If (crc And 1) = 1 Then
                crc = (crc \ 2) Xor &HA001&
            Else
                crc = crc \ 2
            End If
        Next
    Next
    Crc16Modbus = crc
End Function

Dim frame, crc
frame = HexToBytes("01 03 00 00 00 0A")
ok BytesToHex(frame) = "01 03 00 00 00 0A", "hex round trip"
crc = Crc16Modbus(frame)
ok crc = &HCDC5&, "Modbus CRC of 01 03 00 00 00 0A: " & Hex(crc)
ok Hex(crc And &HFF) = "C5" And Hex(crc \ 256) = "CD", "CRC bytes"

' A queue class.
Class Queue
    Private m_items, m_head, m_tail
    Private Sub Class_Initialize()
        ReDim m_items(3)
        m_head = 0
        m_tail = 0
    End Sub
    Public Sub Push(v)
        If m_tail > UBound(m_items) Then ReDim Preserve m_items(UBound(m_items) * 2 + 1)
        m_items(m_tail) = v
        m_tail = m_tail + 1
    End Sub
    Public Function Pop()
        If m_head >= m_tail Then Err.Raise vbObjectError + 1, "Queue", "empty"
        Pop = m_items(m_head)
        m_head = m_head + 1
    End Function
    Public Property Get Count()
        Count = m_tail - m_head
    End Property
End Class

Dim q, i, total
Set q = New Queue
For i = 1 To 20
    q.Push i * i
Next
total = 0
Do While q.Count > 0
    total = total + q.Pop()
Loop
ok total = 2870, "queue of squares: " & total
On Error Resume Next
i = q.Pop()
ok Err.Number = vbObjectError + 1 And Err.Source = "Queue", "raising from a class"
On Error GoTo 0

' Parsing key=value lines with a RegExp and a Dictionary.
Dim text, re, m, settings
text = "baud = 9600" & vbCrLf & "parity=N" & vbCrLf & "# comment" & vbCrLf & "bits= 8"
Set re = New RegExp
re.Pattern = "^\s*(\w+)\s*=\s*(\S+)\s*$"
re.Multiline = True
re.Global = True
Set settings = CreateObject("Scripting.Dictionary")
settings.CompareMode = vbTextCompare
For Each m In re.Execute(text)
    settings(m.SubMatches(0)) = m.SubMatches(1)
Next
ok settings.Count = 3, "three settings"
ok settings("BAUD") = "9600" And CInt(settings("bits")) = 8, "settings found"

' Insertion sort of texts, with text comparison.
Function SortTexts(arr)
    Dim i, j, v
    For i = 1 To UBound(arr)
        v = arr(i)
        j = i - 1
        Do While j >= 0
            If StrComp(arr(j), v, vbTextCompare) <= 0 Then Exit Do
            arr(j + 1) = arr(j)
            j = j - 1
        Loop
        arr(j + 1) = v
    Next
    SortTexts = arr
End Function
ok Join(SortTexts(Array("pear", "Apple", "fig", "banana")), ",") = "Apple,banana,fig,pear", "sorted"

' Building a report line with formatting.
Dim line
line = "Total: " & FormatNumber(1234.5, 2) & " (" & FormatPercent(0.256, 1) & ")"
ok line = "Total: 1,234.50 (25.6%)", line

' Recursion over a tree of dictionaries.
Function Depth(node)
    Dim k, best, d
    best = 0
    For Each k In node.Keys
        If IsObject(node(k)) Then
            d = Depth(node(k))
            If d > best Then best = d
        End If
    Next
    Depth = best + 1
End Function
Dim root, child, leaf
Set root = CreateObject("Scripting.Dictionary")
Set child = CreateObject("Scripting.Dictionary")
Set leaf = CreateObject("Scripting.Dictionary")
child.Add "leaf", leaf
root.Add "child", child
root.Add "value", 1
ok Depth(root) = 3, "depth of nested dictionaries"
