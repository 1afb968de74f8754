#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds one Windows Installer package from a staged folder with wixl (Debian's msitools),
# then sets with msibuild what wixl 0.101 cannot: the Russian texts (it stores only ASCII, so
# the database gets code page 1251 first), the sample banks' "never overwrite, never remove"
# and their rights (students may read them, not change them), plain property-setting actions,
# 64-bit registry searches, the properties a non-administrator's install may pass on, the
# upgrade of a rebuild of the same version, the programs' versions and languages, short
# names, and Russian in the summary information.
# Ends by reading the package back with msiinfo and checking the rows that matter; given the
# teacher's package, it also checks that none of its files but the licences is in the
# students'.
# Usage: tools/windows/windows-msi.sh kurstest|kurstest-teacher STAGE VERSION OUTPUT.msi [TEACHER.msi]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
cd "$top"
kind=$1
stage=$(realpath "$2")
version=$3
output=$(realpath -m "$4")
teacher=${5:+$(realpath "$5")}
wxs=data/windows/$kind.wxs
[ -f "$wxs" ] || { echo "windows-msi: no $wxs" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kurstest-msi.XXXXXX")
trap 'rm -rf "$work"' EXIT

# wixl looks for sources by relative paths only: the package is built in its own folder.
ln -s "$stage" "$work/stage"
cp assets/kurstest.ico "$work/kurstest.ico"
cp "$wxs" "$work/package.wxs"
cd "$work"
# The licences folder, file by file, under the install folder.
find stage/licences -type f | LC_ALL=C sort |
    wixl-heat --prefix stage/ --var var.SourceDir --component-group Licences \
        --directory-ref INSTALLDIR --win64 >licences.wxs
wixl --arch x64 -D Version="$version" -D SourceDir=stage -D Win64=yes -D Icon=kurstest.ico \
    -o package.msi package.wxs licences.wxs

sql() { msibuild "$work/package.msi" -q "$1"; }
export_table() { msiinfo export "$work/package.msi" "$1"; }
table() { export_table "$1" | tail -n +4 | tr -d '\r'; }
bank_sddl='D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FRFX;;;BU)'
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
msibuild "$work/package.msi" -i "$work/_ForceCodepage.idt"
case $kind in
kurstest)
    shortcut='kurstest|kurstest — тест'
    description='Тест с ограничением времени'
    # 256 64-bit, 16 permanent, 128 never overwrite: a bank already in the class folder, a
    # teacher's or one from an earlier install, stays as it is, and uninstalling keeps it.
    sql "UPDATE \`Component\` SET \`Attributes\` = 400 WHERE \`Component\` = 'SampleBank1'"
    sql "UPDATE \`Component\` SET \`Attributes\` = 400 WHERE \`Component\` = 'SampleBank2'"
    # A sample bank the package puts there gets its own rights, inherited from nothing: full
    # control for SYSTEM and Administrators, read and execute for Users, so that students,
    # who must be able to create files in the class folder, cannot change, delete or replace
    # it. The SDDL names the groups by their SIDs: LockPermissions would take their names,
    # which a Russian Windows spells in Russian, and fail. A teacher's bank already there is
    # not installed over, so it keeps its rights; the guide says how to set them.
    {
        printf 'MsiLockPermissionsEx\tLockObject\tTable\tSDDLText\tCondition\r\n'
        printf 's72\ts72\ts32\ts0\tS255\r\n'
        printf 'MsiLockPermissionsEx\tMsiLockPermissionsEx\r\n'
        for bank in Quest.bse Quest2.bse; do
            printf '%s\t%s\tFile\t%s\t\r\n' "$bank" "$bank" "$bank_sddl"
        done
    } >"$work/MsiLockPermissionsEx.idt"
    msibuild "$work/package.msi" -i "$work/MsiLockPermissionsEx.idt"
    ;;
kurstest-teacher)
    shortcut='report|Отчёт kurstest'
    description='Отчёт о результатах теста'
    editor_shortcut='editor|Редактор вопросов kurstest'
    editor_description='Вопросы теста под ключ ответов'
    sql "UPDATE \`Shortcut\` SET \`Name\` = '$editor_shortcut', \`Description\` = '$editor_description' WHERE \`Shortcut\` = 'EditorStartMenu'"
    class_shortcut='class|Класс kurstest'
    class_description='Класс во время теста'
    sql "UPDATE \`Shortcut\` SET \`Name\` = '$class_shortcut', \`Description\` = '$class_description' WHERE \`Shortcut\` = 'ClassStartMenu'"
    ;;
esac
sql "UPDATE \`Shortcut\` SET \`Name\` = '$shortcut', \`Description\` = '$description' WHERE \`Shortcut\` = 'StartMenu'"
sql "UPDATE \`LaunchCondition\` SET \`Description\` = 'Уже установлена более новая версия $kind. Чтобы установить эту, сначала удалите её.' WHERE \`Condition\` = 'NOT WIX_DOWNGRADE_DETECTED'"
# Every action here sets a property (type 51); wixl adds a "no impersonation" bit that
# belongs to deferred actions only.
sql "UPDATE \`CustomAction\` SET \`Type\` = 51"
# Raw searches of the 64-bit registry, where the 64-bit components write.
sql "UPDATE \`RegLocator\` SET \`Type\` = 18"
sql "UPDATE \`Property\` SET \`Value\` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;CLASSDIR;RESULTS' WHERE \`Property\` = 'SecureCustomProperties'"

# A rebuild of the same version, with a ProductCode of its own, replaces the one installed
# instead of going in beside it, as WiX's AllowSameVersionUpgrades has it: the upgrade's
# range takes in the version itself (512, its maximum included; 1, the features' states
# kept). wixl ends the range below it. The downgrade's range still starts above it, so only a
# newer version installed refuses this one.
upgrade_code=$(table Upgrade | awk -F'\t' '$7 == "WIX_UPGRADE_DETECTED" { print $1 }')
[ -n "$upgrade_code" ] || fail "wixl wrote no upgrade of older versions"
sql "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'"
sql "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')"

# The programs are versioned files, with the version and the language of their version
# resource: Windows Installer then replaces one only by a newer version, and keeps a file hash
# for unversioned files alone.
versions=()
files=$(table File)
while IFS=$'\t' read -r file _ name _; do
    name=${name#*|}
    [ "${name%.exe}" != "$name" ] || continue
    info=$("$top/tools/windows/windows-version.py" "$stage/$name")
    read -r file_version language <<<"$info"
    sql "UPDATE \`File\` SET \`Version\` = '$file_version', \`Language\` = '$language' WHERE \`File\` = '$file'"
    sql "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = '$file'"
    versions+=("$file	$file_version	$language")
done <<<"$files"
[ "${#versions[@]}" -gt 0 ] || fail "the package holds no program"

# A short 8.3 name beside each long one that is not one already, as Windows gives them.
shortnames() {
    export_table File >"$work/File.idt"
    export_table Component >"$work/Component.idt"
    export_table Directory >"$work/Directory.idt"
    "$top/tools/windows/windows-shortnames.py" "$work/File.idt" "$work/Component.idt" "$work/Directory.idt"
}
names=$(shortnames)
if [ -n "$names" ]; then
    mapfile -t statements <<<"$names"
    msibuild "$work/package.msi" -q "${statements[@]}"
fi

# The summary information speaks as the database does: wixl takes its code page from the
# product's (1251) but writes the English language, 1033, into the template.
summary() { msiinfo suminfo "$work/package.msi" | sed -n "s/^$1: //p"; }
template=$(summary Template)
msibuild "$work/package.msi" -s "$(summary Subject)" "$(summary Author)" "${template%%;*};1049"

# Read back: the rows a technician's tools and Windows rely on.
check() { grep -q -x -E "$2" <<<"$(table "$1")" || { echo "windows-msi: $1 lacks /$2/" >&2; table "$1" >&2; exit 1; }; }
check Property 'ProductCode	\{[0-9A-F-]{36}\}'
check Property 'UpgradeCode	\{[0-9A-Fa-f-]{36}\}'
check Property "ProductVersion	$version"
check Property 'ALLUSERS	1'
check Property 'ARPPRODUCTICON	kurstest.ico'
check Property 'SecureCustomProperties	.*CLASSDIR;RESULTS'
version_re=${version//./\\.}
check Upgrade "\\{[0-9A-F-]{36}\\}		$version_re		513		WIX_UPGRADE_DETECTED"
check Upgrade "\\{[0-9A-F-]{36}\\}	$version_re			2		WIX_DOWNGRADE_DETECTED"
[ "$(table Upgrade | cut -f1 | sort -u)" = "$(table Property | sed -n 's/^UpgradeCode\t//p')" ] ||
    fail "the Upgrade table names another product's UpgradeCode"
for entry in "${versions[@]}"; do
    IFS=$'\t' read -r file file_version language <<<"$entry"
    check File "$file	[^	]+	[^	]+	[0-9]+	${file_version//./\\.}	$language	.*"
    ! table MsiFileHash | cut -f1 | grep -q -x -F "$file" || fail "a file hash for the versioned $file"
done
# Every name has its short form now, and each is a valid 8.3 name, once in its folder.
[ -z "$(shortnames)" ] || fail "names without a short form: $(shortnames)"
# The summary information by its property numbers: 1 its code page, 7 the template with the
# languages (msiinfo suminfo leaves the code page out).
check _SummaryInformation '1	1251'
check _SummaryInformation "7	${template%%;*};1049"
check InstallExecuteSequence 'RemoveExistingProducts		[0-9]+'
check Shortcut "StartMenu	ProgramMenuFolder	${shortcut//|/\\|}	.*"
check LaunchCondition 'NOT WIX_DOWNGRADE_DETECTED	Уже установлена .*'
check RegLocator '.*	18'
if [ "$kind" = kurstest-teacher ]; then
    check Shortcut "EditorStartMenu	ProgramMenuFolder	${editor_shortcut//|/\\|}	Editor	\\[#kurstest_editor.exe\\]		$editor_description	.*	UserDocuments.*"
    check File 'kurstest_editor.exe	Editor	.*'
    check Shortcut "ClassStartMenu	ProgramMenuFolder	${class_shortcut//|/\\|}	Class	\\[#kurstest_class.exe\\]	\\[CLASS_ARGS\\]	$class_description	.*	UserDocuments.*"
    # The class view's shortcut gets the report's arguments: the banks as an option before
    # the results folder, and nothing without a results folder.
    check CustomAction 'BanksArgument	51	BANKS_ARG	--banks \[CLASSDIR_QUOTED\] 	?'
    check CustomAction 'ResultsArgument	51	REPORT_ARGS	\[BANKS_ARG\]\[RESULTS_QUOTED\]	?'
    check CustomAction 'ClassArguments	51	CLASS_ARGS	\[BANKS_ARG\]\[RESULTS_QUOTED\]	?'
    for sequence in InstallUISequence InstallExecuteSequence; do
        check "$sequence" 'ClassArguments	RESULTS	59'
    done
    check File 'kurstest_class.exe	Class	.*'
    # Each user's own Documents, expanded as the user starts the shortcut; no folder resolved
    # for the installing account.
    check Shortcut "StartMenu	ProgramMenuFolder	${shortcut//|/\\|}	Report	\\[#kurstest_report.exe\\]	\\[REPORT_ARGS\\]	$description	.*	UserDocuments.*"
    check Property 'UserDocuments	%USERPROFILE%\\Documents'
    ! table Directory | grep -q '^PersonalFolder	' || fail "the package resolves the installing account's Documents"
fi
if [ "$kind" = kurstest ]; then
    # The banks' ids are the same in every build: a new one would leave the banks of every
    # earlier install to a component no package knows.
    check Component 'SampleBank1	\{842AE798-B3F7-4F45-974B-2CF5119F2E4D\}	CLASSDIR	400		Quest.bse'
    check Component 'SampleBank2	\{EF9AEFEF-3B1B-476C-AF20-A3A83A1377FF\}	CLASSDIR	400		Quest2.bse'
    check CustomAction 'ClassDirDefault	51	CLASSDIR	\[%PUBLIC\]\\Documents\\kurstest\\	?'
    sddl_re=$(sed 's/[()]/\\&/g' <<<"$bank_sddl")
    check MsiLockPermissionsEx "Quest.bse	Quest.bse	File	$sddl_re	"
    check MsiLockPermissionsEx "Quest2.bse	Quest2.bse	File	$sddl_re	"
fi
# Windows Installer refuses a package with both tables (error 1941), and a lock whose object
# is not in the package secures nothing.
if msiinfo tables "$work/package.msi" | tr -d '\r' | grep -q -x LockPermissions; then
    fail "the package has a LockPermissions table"
fi
if msiinfo tables "$work/package.msi" | tr -d '\r' | grep -q -x MsiLockPermissionsEx; then
    files=$(table File | cut -f1)
    while IFS=$'\t' read -r _ object kind_of _; do
        [ "$kind_of" = File ] && grep -q -x -F "$object" <<<"$files" ||
            fail "a lock on $kind_of $object, which the package lacks"
    done < <(table MsiLockPermissionsEx)
fi
# No answer key in the students' package, nor the class's points: the report, the editor,
# the class view and the guide stay out.
if [ "$kind" = kurstest ] && table File | grep -i -E 'report|editor|class|teacher'; then
    fail "the students' package holds the teacher's files"
fi
# Nor any file of the teacher's package under another name: none of its files but the
# licences, which both carry, has the same bytes as one of the students'.
if [ "$kind" = kurstest ] && [ -n "$teacher" ]; then
    mkdir "$work/students" "$work/teacher"
    msiextract -C "$work/students" "$work/package.msi" >/dev/null
    msiextract -C "$work/teacher" "$teacher" >/dev/null
    for program in kurstest-report.exe kurstest-editor.exe kurstest-class.exe; do
        [ -n "$(find "$work/teacher" -name "$program")" ] || fail "$teacher holds no $program"
    done
    students_sums=$(find "$work/students" -type f -exec sha256sum {} + | cut -d' ' -f1)
    teacher_sums=$(find "$work/teacher" -type f ! -path '*/licences/*' -exec sha256sum {} +)
    while read -r sum path; do
        if grep -q -x -F "$sum" <<<"$students_sums"; then
            fail "the students' package holds the teacher's ${path#"$work"/teacher/}"
        fi
    done <<<"$teacher_sums"
fi
mv "$work/package.msi" "$output"
