# The install script must run on Windows PowerShell 5.1 (.NET Framework 4.x) as
# well as on PowerShell 7. This parses it with PowerShell's own parser and fails
# on syntax, parameters, variables and .NET members that 5.1 lacks, on paths
# pasted together with backslashes, and on a missing UTF-8 byte-order mark
# (without one, 5.1 reads the script in the ANSI code page and mangles the
# Chinese folder name). Each rule is also run against a line that breaks it, so
# a rule that can no longer fire fails the test too.
param([string]$Script)

Set-StrictMode -Version Latest
$ErrorActionPreference = 'Stop'
Import-Module (Join-Path $PSScriptRoot 'Check.psm1') -Force
if (-not $Script) { $Script = Join-Path $PSScriptRoot '../gui-install.ps1' }

# Backslashes are allowed only in the one text that is not a path.
$allowedBackslash = @('Local\PelloLocalization-', '\')

# Members that exist only in .NET Core / .NET 5+ (or that 5.1 resolves to another
# overload), as Type::Member.
$netCoreOnly = @(
    'Path::GetRelativePath', 'Path::Join', 'Path::TrimEndingDirectorySeparator', 'Path::EndsInDirectorySeparator',
    'Path::Exists', 'File::ResolveLinkTarget', 'File::CreateSymbolicLink', 'Directory::CreateSymbolicLink',
    'Directory::CreateTempSubdirectory', 'File::ReadAllTextAsync', 'File::ReadAllBytesAsync', 'File::WriteAllTextAsync',
    'File::WriteAllBytesAsync', 'File::ReadAllLinesAsync', 'File::AppendAllTextAsync', 'File::GetUnixFileMode',
    'File::SetUnixFileMode', 'Convert::ToHexString', 'Convert::ToHexStringLower', 'Convert::FromHexString',
    'SHA256::HashData', 'SHA256::HashDataAsync', 'SHA1::HashData', 'MD5::HashData', 'RandomNumberGenerator::GetBytes',
    'RandomNumberGenerator::GetInt32', 'RandomNumberGenerator::Fill', 'OperatingSystem::IsWindows', 'OperatingSystem::IsLinux',
    'OperatingSystem::IsMacOS', 'Environment::ProcessPath', 'Environment::ProcessId', 'Random::Shared', 'Math::Clamp',
    'Encoding::Latin1', 'Guid::CreateVersion7', 'Enum::GetValues', 'Array::Fill', 'String::Create', 'ArgumentNullException::ThrowIfNull',
    'ArgumentException::ThrowIfNullOrEmpty', 'Stopwatch::GetElapsedTime', 'Task::WaitAsync'
)
# Types 5.1 does not have (or not reliably: RuntimeInformation needs .NET 4.7.1).
$netCoreTypes = @('System.Text.Json', 'System.Buffers', 'System.Memory', 'System.Span', 'Span', 'ReadOnlySpan', 'Memory',
    'System.Runtime.InteropServices.RuntimeInformation', 'RuntimeInformation', 'System.IO.UnixFileMode', 'UnixFileMode',
    'System.Collections.Generic.PriorityQueue', 'System.DateOnly', 'DateOnly', 'System.TimeOnly', 'TimeOnly', 'System.Index', 'System.Range', 'Half')
# Instance members .NET Framework lacks, on any object.
$netCoreMembers = @('ReadExactly', 'ReadAtLeast', 'AsSpan', 'AsMemory', 'CopyToAsync', 'ReplaceLineEndings', 'ReadAsync', 'WriteAsync', 'DisposeAsync', 'ResolveLinkTarget', 'LinkTarget', 'UnixFileMode')
# Variables 5.1 never sets; under Set-StrictMode reading one is an error there.
$pwsh7Variables = @('IsWindows', 'IsLinux', 'IsMacOS', 'IsCoreCLR', 'PSStyle', 'EnabledExperimentalFeatures', 'PSNativeCommandUseErrorActionPreference', 'PSNativeCommandArgumentPassing')
# Cmdlets 5.1 lacks, and cmdlet parameters (or values) that appeared after 5.1.
$pwsh7Commands = @('Get-Error', 'Test-Json', 'ConvertFrom-Markdown', 'Show-Markdown', 'Get-MarkdownOption', 'Set-MarkdownOption',
    'Start-ThreadJob', 'Join-String', 'Get-Uptime', 'Remove-Service', 'ConvertTo-CliXml', 'ConvertFrom-CliXml', 'Get-SecureRandom', 'Update-List')
$pwsh7Parameters = @{
    'Join-Path' = @('AdditionalChildPath')
    'ConvertFrom-Json' = @('AsHashtable', 'Depth', 'NoEnumerate', 'DateKind')
    'ConvertTo-Json' = @('AsArray', 'EnumsAsStrings', 'EscapeHandling')
    'ForEach-Object' = @('Parallel', 'ThrottleLimit', 'TimeoutSeconds', 'AsJob', 'UseNewRunspace')
    'Get-Content' = @('AsByteStream')
    'Set-Content' = @('AsByteStream')
    'Add-Content' = @('AsByteStream')
    'Get-FileHash' = @()
    'Split-Path' = @('LeafBase', 'Extension')
    'Select-Object' = @('SkipIndex', 'SkipLast')
    'Select-String' = @('Raw', 'NoEmphasis', 'Culture')
    'Invoke-WebRequest' = @('SkipCertificateCheck', 'Authentication', 'Token', 'SslProtocol', 'SkipHeaderValidation', 'MaximumRetryCount', 'Resume')
    'Invoke-RestMethod' = @('SkipCertificateCheck', 'Authentication', 'Token', 'SslProtocol', 'SkipHeaderValidation', 'MaximumRetryCount', 'StatusCodeVariable')
    'Get-ChildItem' = @('FollowSymlink')
    'Test-Connection' = @('TargetName', 'Ping', 'TcpPort', 'Traceroute', 'MtuSize')
    'Start-Process' = @('Environment')
    'Out-File' = @()
    'Where-Object' = @()
    'Sort-Object' = @('Top', 'Bottom', 'Stable')
    'Get-Random' = @('Shuffle')
    'New-Item' = @()
    'Import-Csv' = @()
    'Format-Hex' = @('Count', 'Offset')
    'Get-Process' = @()
    'Wait-Process' = @()
}
$pwsh7EncodingValues = @('utf8NoBOM', 'utf8BOM', 'ansi')
# Multi-child Join-Path: more than two positional arguments.

function Find-Incompatibility([string]$Path) {
    $tokens = $null
    $errors = $null
    $ast = [Management.Automation.Language.Parser]::ParseFile($Path, [ref]$tokens, [ref]$errors)
    $found = [Collections.Generic.List[string]]::new()
    foreach ($e in $errors) { $found.Add("parse error at line $($e.Extent.StartLineNumber): $($e.Message)") }

    foreach ($t in $tokens) {
        $kind = $t.Kind.ToString()
        if ($kind -in @('QuestionQuestion', 'QuestionQuestionEquals', 'QuestionDot', 'QuestionLBracket', 'AndAnd', 'OrOr')) {
            $found.Add("line $($t.Extent.StartLineNumber): operator $($t.Text) is PowerShell 7 only")
        }
        if ($t -is [Management.Automation.Language.StringExpandableToken] -and $t.Text -match '`u\{') {
            $found.Add("line $($t.Extent.StartLineNumber): backtick-u escapes are PowerShell 6+ only")
        }
    }

    foreach ($node in $ast.FindAll({ $true }, $true)) {
        $line = "line $($node.Extent.StartLineNumber)"
        $typeName = $node.GetType().Name
        switch ($typeName) {
            'TernaryExpressionAst' { $found.Add("$line`: ternary operator is PowerShell 7 only") }
            'PipelineChainAst' { $found.Add("$line`: && and || pipeline chains are PowerShell 7 only") }
            'BinaryExpressionAst' {
                if ($node.Operator.ToString() -eq 'QuestionQuestion') { $found.Add("$line`: ?? is PowerShell 7 only") }
            }
            'AssignmentStatementAst' {
                if ($node.Operator.ToString() -eq 'QuestionQuestionEquals') { $found.Add("$line`: ??= is PowerShell 7 only") }
            }
            'NamedBlockAst' {
                if ($node.BlockKind.ToString() -eq 'Clean') { $found.Add("$line`: clean blocks are PowerShell 7.3+ only") }
            }
            { $_ -in @('MemberExpressionAst', 'InvokeMemberExpressionAst') } {
                if ($node.PSObject.Properties['NullConditional'] -and $node.NullConditional) {
                    $found.Add("$line`: ?. is PowerShell 7 only")
                }
                $member = $node.Member.Extent.Text.Trim("'", '"')
                if ($node.Static -and $node.Expression -is [Management.Automation.Language.TypeExpressionAst]) {
                    $type = $node.Expression.TypeName.Name -replace '^(System\.)?([A-Za-z]+\.)*', ''
                    if ("$type`::$member" -in $netCoreOnly) { $found.Add("$line`: [$($node.Expression.TypeName.Name)]::$member is not in .NET Framework") }
                    if ($type -eq 'File' -and $member -eq 'Move' -and $typeName -eq 'InvokeMemberExpressionAst' -and @($node.Arguments).Count -gt 2) {
                        $found.Add("$line`: File.Move with an overwrite flag is not in .NET Framework")
                    }
                    if ($type -eq 'Path' -and $member -eq 'GetFullPath' -and $typeName -eq 'InvokeMemberExpressionAst' -and @($node.Arguments).Count -gt 1) {
                        $found.Add("$line`: Path.GetFullPath with a base path is not in .NET Framework")
                    }
                    if ($type -eq 'Path' -and $member -eq 'Combine' -and $typeName -eq 'InvokeMemberExpressionAst' -and @($node.Arguments).Count -gt 4) {
                        $found.Add("$line`: Path.Combine takes at most four parts in .NET Framework without an array")
                    }
                } elseif (-not $node.Static -and $member -in $netCoreMembers) {
                    $found.Add("$line`: .$member is not in .NET Framework")
                }
            }
            { $_ -in @('TypeExpressionAst', 'TypeConstraintAst') } {
                $full = $node.TypeName.FullName
                foreach ($t in $netCoreTypes) {
                    if ($full -eq $t -or $full.StartsWith($t + '.') -or $full.StartsWith($t + '[')) {
                        $found.Add("$line`: type [$full] is not in .NET Framework 4.x")
                    }
                }
            }
            'VariableExpressionAst' {
                if ($node.VariablePath.UserPath -in $pwsh7Variables) { $found.Add("$line`: `$$($node.VariablePath.UserPath) is not set by Windows PowerShell") }
            }
            'AttributeAst' {
                if ($node.TypeName.Name -in @('ValidateNotNullOrWhiteSpace')) { $found.Add("$line`: [$($node.TypeName.Name)] is PowerShell 7.4+ only") }
            }
            'StringConstantExpressionAst' {
                $parent = $node.Parent
                $isCommandName = $parent -is [Management.Automation.Language.CommandAst] -and $parent.CommandElements[0] -eq $node
                if (-not $isCommandName -and $node.Value.Contains('\') -and $node.Value -notin $allowedBackslash) {
                    $found.Add("$line`: backslash in '$($node.Value)'; build paths with Join-Path or [IO.Path]::Combine")
                }
            }
            'ExpandableStringExpressionAst' {
                if ($node.Value.Contains('\')) { $found.Add("$line`: backslash in `"$($node.Value)`"; build paths with Join-Path or [IO.Path]::Combine") }
            }
            'CommandAst' {
                $name = $node.GetCommandName()
                if ($null -eq $name) { break }
                if ($name -in $pwsh7Commands) { $found.Add("$line`: $name is not in Windows PowerShell 5.1") }
                $elements = @($node.CommandElements | Select-Object -Skip 1)
                $positional = 0
                $skipNext = $false
                foreach ($el in $elements) {
                    if ($skipNext) { $skipNext = $false; continue }
                    if ($el -is [Management.Automation.Language.CommandParameterAst]) {
                        $param = $el.ParameterName
                        if ($pwsh7Parameters.ContainsKey($name) -and ($pwsh7Parameters[$name] | Where-Object { $_ -like "$param*" -and $param.Length -ge 2 })) {
                            $found.Add("$line`: $name -$param is not in Windows PowerShell 5.1")
                        }
                        $value = $el.Argument
                        $next = [array]::IndexOf($elements, $el) + 1
                        if ($null -eq $value -and $next -lt $elements.Count -and $elements[$next] -isnot [Management.Automation.Language.CommandParameterAst]) {
                            $value = $elements[$next]; $skipNext = $true
                        }
                        if ($param -like 'Enc*' -and $null -ne $value -and $value.Extent.Text.Trim("'", '"') -in $pwsh7EncodingValues) {
                            $found.Add("$line`: -Encoding $($value.Extent.Text) is not in Windows PowerShell 5.1")
                        }
                    } else {
                        $positional++
                    }
                }
                if ($name -eq 'Join-Path' -and $positional -gt 2) { $found.Add("$line`: Join-Path with several children is PowerShell 6+ only") }
            }
        }
    }
    return $found
}

Invoke-Case 'gui-install.ps1 starts with a UTF-8 byte-order mark' {
    $head = [IO.File]::ReadAllBytes($Script)[0..2]
    Assert-Equal 'EF-BB-BF' ([BitConverter]::ToString($head)) 'first bytes'
}

Invoke-Case 'gui-install.ps1 uses nothing Windows PowerShell 5.1 lacks' {
    Assert-Empty (Find-Incompatibility $Script) 'incompatible'
}

# One line per rule; each must be reported.
$violations = @(
    '$a = $b ? 1 : 2'
    '$a = $b ?? 2'
    '$a ??= 2'
    '$a = ${b}?.Length'
    '$a = ${b}?[0]'
    'Get-Item x && Get-Item y'
    'Get-Item x || Get-Item y'
    'Join-Path a b c'
    'Join-Path a b -AdditionalChildPath c'
    'Set-Content -Path x -Value y -Encoding utf8NoBOM'
    'Out-File -FilePath x -Encoding utf8BOM'
    '$x = ConvertFrom-Json $t -AsHashtable'
    '$x = ConvertFrom-Json $t -Depth 5'
    '$x = Get-Content x -AsByteStream'
    '$x = [IO.Path]::GetRelativePath($a, $b)'
    '$x = [System.IO.Path]::Join($a, $b)'
    '$x = [Convert]::ToHexString($b)'
    '$x = [Security.Cryptography.SHA256]::HashData($b)'
    '[IO.File]::Move($a, $b, $true)'
    '$x = [IO.Path]::GetFullPath($a, $b)'
    'if ($IsWindows) { }'
    '$x = "`u{2028}"'
    '1..3 | ForEach-Object -Parallel { $_ }'
    '$x = [System.Text.Json.JsonDocument]'
    '$s.ReadExactly($b, 0, 4)'
    'Get-Error'
    '$p = "C:\Games\Pello"'
    '$p = ''Managed\PelloLocalization.dll'''
)
foreach ($v in $violations) {
    Invoke-Case "rule fires on: $v" {
        $path = Join-Path ([IO.Path]::GetTempPath()) ("compat-" + [Guid]::NewGuid().ToString('N') + '.ps1')
        [IO.File]::WriteAllText($path, $v + "`n")
        try {
            $found = @(Find-Incompatibility $path)
            Assert-True ($found.Count -gt 0) 'nothing reported'
        } finally {
            Remove-Item -LiteralPath $path
        }
    }
}

Invoke-Case 'rules stay quiet on what 5.1 has' {
    $path = Join-Path ([IO.Path]::GetTempPath()) ("compat-" + [Guid]::NewGuid().ToString('N') + '.ps1')
    [IO.File]::WriteAllText($path, @'
$a = Join-Path $b 'c'
$x = [IO.Path]::Combine($a, 'b', 'c')
[IO.File]::Move($a, $b)
$x = ConvertFrom-Json $t
$m = 'Local\PelloLocalization-' + $k
$y = $a -and $b
'@)
    try { Assert-Empty (Find-Incompatibility $path) 'reported' } finally { Remove-Item -LiteralPath $path }
}

Complete-Cases
