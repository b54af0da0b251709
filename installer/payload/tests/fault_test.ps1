# Breaks gui-install.ps1 from outside at every file operation it makes in the
# game folder, with the fault-injection library preloaded into PowerShell:
#   -Mode fail: the n-th operation fails. The script must either fail with
#     every game file as it was and no temporary or rollback file left, or (when
#     only a clean-up deletion failed) succeed with the complete result.
#   -Mode kill: the process dies (SIGKILL) at the n-th operation. Nothing the
#     player needs may be lost (assemblies whole, backups whole), and running
#     the same command again must finish the job.
#   -Mode retry: one operation meets a file held by another program (access
#     denied, or a sharing violation) once or twice, as when antivirus opens a
#     freshly written file; the install must still succeed. Held for good, it
#     must fail with every game file as it was.
# One line per injection point; exits non-zero when any fails.
param([string]$Pwsh, [Parameter(Mandatory = $true)][string]$FaultLibrary, [ValidateSet('fail', 'kill', 'retry')][string]$Mode = 'fail', [string]$Only)

Set-StrictMode -Version Latest
$ErrorActionPreference = 'Stop'
Import-Module (Join-Path $PSScriptRoot 'Fixture.psm1') -Force
Import-Module (Join-Path $PSScriptRoot 'Check.psm1') -Force
if ($Pwsh) { Set-Pwsh $Pwsh }
Set-CaseFilter $Only

$work = Join-Path ([IO.Path]::GetTempPath()) ('pello-fault-test-' + [Guid]::NewGuid().ToString('N'))
[void][IO.Directory]::CreateDirectory($work)
$managed = 'PelloRezozaze_Data/Managed'
# Three assets are enough to exercise placing, replacing and undoing them.
$assets = @('cow-name.txt', 'zh-CN.tsv', 'payload/manifest.json')

$p1 = New-Payload (Join-Path $work 'p1') 1
Update-AssetList $p1 $assets
$p2 = New-Payload (Join-Path $work 'p2') 2
Update-AssetList $p2 $assets
$fresh = New-Game (Join-Path $work 'fresh')
$patched = Join-Path $work 'patched'
Copy-Item -LiteralPath $fresh -Destination $patched -Recurse
$r = Invoke-Installer $p1 $patched
if ($r.Exit -ne 0) { throw "could not prepare a patched game: $($r.Err)" }

$scenarios = @(
    @{ Name = 'fresh install'; Start = $fresh; Payload = $p1; Uninstall = $false; Release = 1 }
    @{ Name = 'upgrade'; Start = $patched; Payload = $p2; Uninstall = $false; Release = 2 }
    @{ Name = 'uninstall'; Start = $patched; Payload = $p1; Uninstall = $true; Release = 0 }
)

# Every content an interrupted run may leave under a rollback name: what the
# game, an earlier release or this one ever held in the places it changes.
$known = @{}
foreach ($name in @('Assembly-CSharp.dll', 'Unity.TextMeshPro.dll')) {
    $known[(Get-Digest (Get-SourceAssembly $name))] = "unpatched $name"
    foreach ($rel in 1, 2) { $known[(Get-Digest (Get-TargetAssembly $name $rel))] = "release $rel $name" }
}
foreach ($p in $p1, $p2) {
    foreach ($a in $assets + @('payload/PelloLocalization.dll')) { $known[(Get-FileDigest (Join-Path $p $a))] = "$a of $p" }
}

function Get-Environment([string]$Game, [string]$Log, [int]$At) {
    @{
        LD_PRELOAD = $FaultLibrary
        WISP_FAULT_PATTERN = ([Management.Automation.WildcardPattern]::Escape($Game) -replace '`', '\') + '/*'
        WISP_FAULT_OPS = 'write,rename,link,unlink'
        WISP_FAULT_AT = "$At"
        WISP_FAULT_ACTION = $Mode
        WISP_FAULT_LOG = $Log
    }
}

function Copy-Start($Scenario, [string]$Name) {
    $game = Join-Path $work $Name
    if (Test-Path -LiteralPath $game) { Remove-Item -LiteralPath $game -Recurse -Force }
    Copy-Item -LiteralPath $Scenario.Start -Destination $game -Recurse
    return $game
}

function Assert-Final($Scenario, [string]$Game, [switch]$AllowRollbackFiles) {
    if ($Scenario.Uninstall) {
        Assert-Unpatched $Game -AllowRollbackFiles:$AllowRollbackFiles
    } else {
        Assert-Installed $Game $Scenario.Payload $Scenario.Release -AllowRollbackFiles:$AllowRollbackFiles
    }
}

# What a killed run must never lose: each assembly whole (unpatched or a known
# patched build), each backup whole, and a backup for every patched assembly.
function Assert-NothingLost([string]$Game) {
    foreach ($name in @('Assembly-CSharp.dll', 'Unity.TextMeshPro.dll')) {
        $path = Join-Path $Game "$managed/$name"
        Assert-True (Test-Path -LiteralPath $path) "$name missing"
        $digest = Get-FileDigest $path
        Assert-True ($known.ContainsKey($digest)) "$name is neither unpatched nor a known patched build"
        $backup = Join-Path $Game "Pello-简繁汉化/backup-26789631/$name"
        if (Test-Path -LiteralPath $backup) {
            Assert-Equal (Get-Digest (Get-SourceAssembly $name)) (Get-FileDigest $backup) "backup of $name"
        } else {
            Assert-Equal (Get-Digest (Get-SourceAssembly $name)) $digest "$name patched without a backup"
        }
    }
}

$installed = 'Installed. Start Pello Rezozaze from Steam.'
$restored = 'Original game files restored.'

if ($Mode -eq 'retry') {
    # Errno values: EACCES reaches the script as access denied, EAGAIN as the
    # sharing violation .NET reports for a file locked by another process. A
    # move watches links too: .NET tries a failed rename again as a link.
    $denied = 13
    $shared = 11
    $retryCases = @(
        @{ Name = 'copying an assembly to its backup'; Ops = 'write'; Path = '*/Managed/*.pellotmp'; Errno = $denied; Times = 2 }
        @{ Name = 'moving the backup into place'; Ops = 'rename,link'; Path = '*/backup-26789631/Assembly-CSharp.dll'; Errno = $shared; Times = 2 }
        @{ Name = 'reading an assembly'; Ops = 'read'; Path = '*/Managed/Unity.TextMeshPro.dll'; Errno = $shared; Times = 2 }
        @{ Name = 'replacing an assembly'; Ops = 'rename'; Path = '*/Managed/Assembly-CSharp.dll'; Errno = $denied; Times = 2 }
        @{ Name = 'placing the runtime'; Ops = 'rename,link'; Path = '*/Managed/PelloLocalization.dll'; Errno = $shared; Times = 2 }
        @{ Name = 'replacing an assembly, held for good'; Ops = 'rename'; Path = '*/Managed/Unity.TextMeshPro.dll'; Errno = $denied; Times = 1000 }
    )
    $s = $scenarios[0]
    foreach ($c in $retryCases) {
        Invoke-Case "$Mode $($s.Name): $($c.Name), $($c.Times) time(s)" {
            $game = Copy-Start $s 'run'
            $before = Get-Snapshot $game
            $log = Join-Path $work 'run.log'
            if (Test-Path -LiteralPath $log) { Remove-Item -LiteralPath $log }
            $environment = Get-Environment $game $log 1
            $environment.WISP_FAULT_PATTERN = ([Management.Automation.WildcardPattern]::Escape($game) -replace '`', '\') + '/' + $c.Path
            $environment.WISP_FAULT_OPS = $c.Ops
            $environment.WISP_FAULT_ERRNO = "$($c.Errno)"
            $environment.WISP_FAULT_TIMES = "$($c.Times)"
            $environment.WISP_FAULT_ACTION = 'fail'
            $r = Invoke-Installer $s.Payload $game -Environment $environment
            $fired = @(Get-Content -LiteralPath $log | Where-Object { $_ -like 'fired *' }).Count
            if ($c.Times -le 2) {
                Assert-Equal $c.Times $fired "faults injected (stderr: $($r.Err.Trim()); log: $(Get-Content -Raw -LiteralPath $log))"
                Assert-Succeeded $r $installed
                Assert-Final $s $game
            } else {
                # Five tries, then the error stands and everything is undone.
                Assert-Equal 5 $fired 'tries'
                Assert-Equal 1 $r.Exit "exit status (stdout: $($r.Out.Trim()))"
                Assert-True ($r.Err.Trim() -ne '') 'failed without an error text'
                Assert-Unchanged $before $game
            }
        }
    }
    Remove-Item -LiteralPath $work -Recurse -Force
    Complete-Cases
}

foreach ($s in $scenarios) {
    $message = $installed
    if ($s.Uninstall) { $message = $restored }
    # A clean run, numbering the watched calls.
    $game = Copy-Start $s 'count'
    $log = Join-Path $work 'count.log'
    $r = Invoke-Installer $s.Payload $game -Uninstall:$s.Uninstall -Environment (Get-Environment $game $log 0)
    if ($r.Exit -ne 0) { throw "$($s.Name) fails without a fault: $($r.Err)" }
    $calls = @(Get-Content -LiteralPath $log)
    Remove-Item -LiteralPath $log

    for ($n = 1; $n -le $calls.Count; $n++) {
        $call = ($calls[$n - 1] -replace '^\d+ ', '').Replace($game + '/', '')
        Invoke-Case "$Mode $($s.Name) at $n ($call)" {
            $game = Copy-Start $s "run"
            $before = Get-Snapshot $game
            $log = Join-Path $work 'run.log'
            if (Test-Path -LiteralPath $log) { Remove-Item -LiteralPath $log }
            $r = Invoke-Installer $s.Payload $game -Uninstall:$s.Uninstall -Environment (Get-Environment $game $log $n)
            $fired = @(Get-Content -LiteralPath $log) -contains "fired $n"
            Assert-True $fired "call $n was not reached"
            if ($Mode -eq 'fail') {
                if ($r.Exit -ne 0) {
                    Assert-True ($r.Err.Trim() -ne '') 'failed without an error text'
                    Assert-Unchanged $before $game
                } else {
                    # A success must be the whole result. Only a failed
                    # clean-up deletion may leave its one file behind (a move
                    # whose rename fails is retried by .NET as link and unlink).
                    $left = @(Get-Leftovers $game)
                    if ($left.Count -gt 0) {
                        Assert-True ($call -match '^unlink .*\.(pellotmp|pellorollback)$') "left behind after $call failed: $($left -join ', ')"
                        Assert-Equal 1 $left.Count 'files left behind'
                        if ($call.EndsWith('.pellorollback')) { Assert-True ($r.Err -match 'Rollback file kept at ') 'no warning for the kept rollback file' }
                        Remove-Item -LiteralPath (Join-Path $game $left[0])
                    }
                    Assert-Final $s $game
                }
            } else {
                Assert-Equal 137 $r.Exit 'killed exit status'
                Assert-NothingLost $game
                $again = Invoke-Installer $s.Payload $game -Uninstall:$s.Uninstall
                Assert-Equal 0 $again.Exit "second run: $($again.Err.Trim())"
                Assert-Equal $message $again.Out.Trim() 'second run output'
                Assert-Final $s $game -AllowRollbackFiles
                foreach ($kept in Get-Leftovers $game) {
                    $digest = Get-FileDigest (Join-Path $game $kept)
                    Assert-True ($known.ContainsKey($digest)) "$kept holds content found nowhere else"
                    Write-Host "     kept $kept ($($known[$digest]))"
                }
            }
        }
    }
}

Remove-Item -LiteralPath $work -Recurse -Force
Complete-Cases
