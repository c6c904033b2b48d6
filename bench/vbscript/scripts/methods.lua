-- Method calls on instances of a class.
local Account = {}
Account.__index = Account
function Account.new() return setmetatable({balance = 0}, Account) end
function Account:deposit(amount) self.balance = self.balance + amount end
function Account:withdraw(amount)
  if amount <= self.balance then
    self.balance = self.balance - amount
    return true
  end
  return false
end
function Account:getBalance() return self.balance end

local function run(n)
  local a, b = Account.new(), Account.new()
  local refused = 0
  for i = 1, n do
    a:deposit(i % 100)
    if not a:withdraw(i % 37) then refused = refused + 1 end
    b:deposit(a:getBalance() % 3)
  end
  return a:getBalance() + b:getBalance() + refused
end
local t0 = os.clock()
local r = run(1000000)
local t = os.clock() - t0
print(string.format("result=%d time=%.6f", r, t))
