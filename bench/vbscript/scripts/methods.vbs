' Method calls on instances of a class.
Class Account
    Private m_balance
    Private Sub Class_Initialize()
        m_balance = 0
    End Sub
    Public Sub Deposit(amount)
        m_balance = m_balance + amount
    End Sub
    Public Function Withdraw(amount)
        If amount <= m_balance Then
            m_balance = m_balance - amount
            Withdraw = True
        Else
            Withdraw = False
        End If
    End Function
    Public Property Get Balance()
        Balance = m_balance
    End Property
End Class

Function Run(n)
    Dim a, b, i, refused
    Set a = New Account
    Set b = New Account
    refused = 0
    For i = 1 To n
        a.Deposit i Mod 100
        If Not a.Withdraw(i Mod 37) Then refused = refused + 1
        b.Deposit a.Balance Mod 3
    Next
    Run = a.Balance + b.Balance + refused
End Function

report Run(1000000)
