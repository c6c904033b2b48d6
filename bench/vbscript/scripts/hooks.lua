-- The counting loop with a stop hook before every statement, as the scripting host
-- runs scripts: a method of a global host object that answers at once, and global
-- variables as in a script's module code.
TN = {lastLine = 0}
function TN:InternalTNF_Stop(nextLineNo)
  self.lastLine = nextLineNo
  return false
end
local t0 = os.clock()
if TN:InternalTNF_Stop(2) then error("stop") end
s = 0
if TN:InternalTNF_Stop(4) then error("stop") end
for i = 1, 2000000 do
  if TN:InternalTNF_Stop(6) then error("stop") end
  s = s + i
  if TN:InternalTNF_Stop(8) then error("stop") end
end
if TN:InternalTNF_Stop(10) then error("stop") end
local t = os.clock() - t0
print(string.format("result=%d time=%.6f", s, t))
