# Plain assertions and a case runner for the install-script tests: one line per
# case ("ok" or "FAIL" with the reason), and a non-zero exit when any failed.

Set-StrictMode -Version Latest
$ErrorActionPreference = 'Stop'

$script:Failed = [Collections.Generic.List[string]]::new()
$script:Passed = 0

# A wildcard pattern; cases whose names do not match it are skipped.
$script:Only = '*'
function Set-CaseFilter([string]$Pattern) { if ($Pattern) { $script:Only = $Pattern } }

function Invoke-Case([string]$Name, [scriptblock]$Body) {
    if ($Name -notlike $script:Only) { return }
    try {
        & $Body
        $script:Passed++
        [Console]::Out.WriteLine("ok   $Name")
    } catch {
        $script:Failed.Add($Name)
        $where = $_.InvocationInfo.PositionMessage -split "`n" | Select-Object -First 1
        [Console]::Out.WriteLine("FAIL $Name`n     $($_.Exception.Message)`n     $where")
    }
}

function Complete-Cases {
    [Console]::Out.WriteLine("$($script:Passed) passed, $($script:Failed.Count) failed")
    if ($script:Failed.Count -gt 0) { exit 1 }
    exit 0
}

function Assert-True($Condition, [string]$Message) {
    if (-not $Condition) { throw $Message }
}

function Assert-Equal($Expected, $Actual, [string]$What) {
    if ($Expected -cne $Actual) { throw "$What`: expected <$Expected>, got <$Actual>" }
}

function Assert-Empty($Items, [string]$What) {
    $list = @($Items | Where-Object { $null -ne $_ })
    if ($list.Count -gt 0) { throw "$What`: $($list -join ', ')" }
}

Export-ModuleMember -Function *
