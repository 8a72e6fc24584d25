# Reads wdis listings, each behind a line "@unit NAME", and prints one line
# for every instruction that an 8086 with an 8087 cannot run as written:
#
#   UNIT: SECTION:OFFSET in FUNCTION: BYTES  INSTRUCTION: WHY
#
# The bytes decide, not the mnemonics: in a USE16 segment an 80186 or later
# instruction needs an opcode the 8086 lacks, and 32-bit registers or
# addressing need a 66h, 67h, 64h, 65h or 0Fh byte, so a look at the
# prefixes, the opcode and its ModR/M byte finds them all.
#
# An 8087 instruction must follow an FWAIT, with at most a segment override
# in between. The 8087 runs beside the processor, so an FWAIT, alone or
# before the next 8087 instruction, must also follow each of its stores to
# memory before the processor goes on. A non-waiting control instruction
# (FNINIT, FNSTSW and the like) is allowed only in the functions that the
# file named by the variable "allowed" lists for it, and a store that the
# processor does not wait for only in those listed for "store". With
# "every_allowed_used" set, every entry there must be used, so that the list
# stays exact.

function hex(text,    value, i) {
    value = 0
    for (i = 1; i <= length(text); i++)
        value = value * 16 + index("0123456789ABCDEF", substr(text, i, 1)) - 1
    return value
}

function print_fault(unit, section, offset, function_name, bytes_text, instruction, why) {
    printf "%s: %s:%s%s: %s  %s: %s\n", unit, section, offset, \
        function_name == "" ? "" : " in " function_name, bytes_text, instruction, why
    faults++
}

function report(why) {
    print_fault(unit, section, offset, function_name, bytes_text, instruction, why)
}

# The last 8087 store to memory, until an FWAIT follows it.
function remember_store() {
    store_unit = unit; store_section = section; store_offset = offset
    store_function = function_name; store_bytes = bytes_text; store_instruction = instruction
    store_pending = 1
}

# The processor goes on, or the code ends, with no FWAIT after the store.
function store_not_waited_for(    key) {
    store_pending = 0
    key = store_function SUBSEP "store"
    if (key in allowed_entry) {
        used_entry[key] = 1
        return
    }
    print_fault(store_unit, store_section, store_offset, store_function, store_bytes, store_instruction,
                "8087 store without an FWAIT after it before the processor goes on")
}

# "long __near f( int )" -> "f", "tw<int __near >( int )" -> "tw<int __near >";
# an assembly label stays as it is.
function short_name(label,    end, depth, i, c) {
    end = index(label, "( ")
    if (end == 0) end = index(label, "()")
    if (end == 0) return label
    label = substr(label, 1, end - 1)
    depth = 0
    for (i = length(label); i > 0; i--) {
        c = substr(label, i, 1)
        if (c == ">") depth++
        else if (c == "<") depth--
        else if (c == " " && depth == 0) return substr(label, i + 1)
    }
    return label
}

# Ranges such as "C0-CF D9 E0-FF" of second bytes after the escape "esc".
function add_register_forms(esc, ranges,    count, part, i, low, high, b) {
    count = split(ranges, part, " ")
    for (i = 1; i <= count; i++) {
        low = hex(substr(part[i], 1, 2))
        high = length(part[i]) > 2 ? hex(substr(part[i], 4, 2)) : low
        for (b = low; b <= high; b++) x87_register_form[esc, b] = 1
    }
}

function set_8087(esc, memory_forms, register_forms) {
    x87_memory_forms[esc] = memory_forms
    add_register_forms(esc, register_forms)
}

BEGIN {
    # The 8087's instructions: for each escape byte D8h-DFh, the reg fields
    # of its memory forms and the second bytes of its register forms.
    # Everything else there is a later processor's or reserved.
    set_8087(hex("D8"), "01234567", "C0-FF")
    set_8087(hex("D9"), "0234567", "C0-CF D0 E0-E1 E4-E5 E8-EE F0-F4 F6-FA FC-FD")
    set_8087(hex("DA"), "01234567", "")
    set_8087(hex("DB"), "02357", "E0-E3")
    set_8087(hex("DC"), "01234567", "C0-CF E0-FF")
    set_8087(hex("DD"), "023467", "C0-C7 D0-DF")
    set_8087(hex("DE"), "01234567", "C0-CF D9 E0-FF")
    set_8087(hex("DF"), "0234567", "")
    later_x87["DFE0"] = "80287 and later (the 8087 stores its status word only to memory)"
    later_x87["DBE4"] = later_x87["DBE5"] = "80287 protected mode"
    later_x87["DAE9"] = later_x87["D9F5"] = later_x87["D9FB"] = "80387 and later"
    later_x87["D9FE"] = later_x87["D9FF"] = "80387 and later"
    for (b = hex("E0"); b <= hex("EF"); b++) later_x87[sprintf("DD%02X", b)] = "80387 and later"

    # The control instructions that have a non-waiting form.
    no_wait_form["DBE0"] = "fneni"
    no_wait_form["DBE1"] = "fndisi"
    no_wait_form["DBE2"] = "fnclex"
    no_wait_form["DBE3"] = "fninit"
    no_wait_form["D9/6"] = "fnstenv"
    no_wait_form["D9/7"] = "fnstcw"
    no_wait_form["DD/6"] = "fnsave"
    no_wait_form["DD/7"] = "fnstsw"
    # The reg fields of the memory forms that store to memory.
    x87_stores["D9"] = "2367"
    x87_stores["DB"] = "237"
    x87_stores["DD"] = "2367"
    x87_stores["DF"] = "2367"

    # Opcodes of the 80186 and later, and those the 8086 leaves undefined.
    later["0F"] = "two-byte opcode 0Fh xx (80286 and later)"
    later["60"] = later["61"] = "pusha or popa (80186)"
    later["62"] = "bound (80186)"
    later["63"] = "arpl (80286)"
    later["64"] = later["65"] = "FS or GS override (80386)"
    later["66"] = "operand-size prefix (80386)"
    later["67"] = "address-size prefix (80386)"
    later["68"] = later["6A"] = "push of an immediate (80186)"
    later["69"] = later["6B"] = "imul with an immediate (80186)"
    later["6C"] = later["6D"] = later["6E"] = later["6F"] = "ins or outs (80186)"
    later["C0"] = later["C1"] = "shift or rotate by an immediate other than 1 (80186)"
    later["C8"] = "enter (80186)"
    later["C9"] = "leave (80186)"
    later["D6"] = later["F1"] = "not a documented 8086 instruction"
    # With these opcodes, the reg fields (or "m" for a register operand
    # where only memory is defined) that the 8086 does not define.
    undefined_reg["8C"] = "67"
    undefined_reg["8E"] = "167"
    undefined_reg["8F"] = "1234567"
    undefined_reg["C6"] = undefined_reg["C7"] = "1234567"
    undefined_reg["FE"] = "234567"
    undefined_reg["FF"] = "7"
    undefined_reg["F6"] = undefined_reg["F7"] = "1"
    undefined_reg["D0"] = undefined_reg["D1"] = undefined_reg["D2"] = undefined_reg["D3"] = "6"
    undefined_reg["8D"] = undefined_reg["C4"] = undefined_reg["C5"] = "m"

    allowed_name = allowed
    sub(/.*\//, "", allowed_name)
    if (allowed != "") {
        while ((status = getline line < allowed) > 0) {
            if (line ~ /^[ \t]*(#|$)/) continue
            count = split(line, field, " ")
            if (count < 3) {
                print allowed_name ": an entry needs a function, an instruction and the reason: " line
                faults++
                continue
            }
            allowed_entry[field[1], field[2]] = 1
        }
        if (status < 0) {
            print allowed_name ": cannot be read"
            faults++
        }
        close(allowed)
    }
}

/^@unit / {
    if (store_pending) store_not_waited_for()
    unit = substr($0, 7)
    units++
    section = ""
    function_name = ""
    next
}

/^Segment: / {
    if (store_pending) store_not_waited_for()
    section = $2
    function_name = ""
    if ($0 !~ / USE16 /) {
        print unit ": " section ": a 32-bit segment"
        faults++
    }
    next
}

/^Comdat: / {
    if (store_pending) store_not_waited_for()
    line = substr($0, 9)
    function_name = short_name(substr(line, 1, index(line, " SEGMENT ") - 1))
    section = $0
    sub(/^.* SEGMENT [A-Z]* '/, "", section)
    sub(/'.*$/, "", section)
    next
}

/disassembly error/ && !/^No disassembly errors/ {
    print unit ": " section ": wdis: " $0
    faults++
    next
}

# A label: "0012<tabs>name:". Internal labels are L$ and a number.
/^[0-9A-F]+\t+[^\t]/ {
    label = $0
    sub(/^[0-9A-F]+\t+/, "", label)
    sub(/:$/, "", label)
    if (label !~ /^L\$[0-9]+$/) function_name = short_name(label)
    next
}

# An instruction: "0012  9B DD 7E FC<tabs>fstsw<tabs>-0x4[bp]", or, when its
# bytes are many, the bytes alone and the instruction on the next line. wdis
# shows an FWAIT and the 8087 instruction behind it as one. Data, in a code
# segment too, has spaces after its bytes.
/^[0-9A-F]+  [0-9A-F][0-9A-F]( [0-9A-F][0-9A-F])*(\t|$)/ {
    offset = $1
    bytes_text = $0
    sub(/^[0-9A-F]+  /, "", bytes_text)
    sub(/\t.*$/, "", bytes_text)
    instruction = $0
    if (instruction ~ /\t/) sub(/^[^\t]*\t+/, "", instruction)
    else if ((getline instruction) > 0) sub(/^\t+/, "", instruction)
    gsub(/\t+/, " ", instruction)
    sub(/ +$/, "", instruction)
    instructions++
    check_instruction()
    next
}

# Why the opcode "code", with "modrm" the byte after it, is not the 8086's,
# or "" if it is.
function opcode_fault(code, modrm,    b, reg) {
    if (code in later) return later[code]
    if (modrm == "") return ""
    b = hex(modrm)
    reg = int(b / 8) % 8
    if ((code == "8C" || code == "8E") && (reg == 4 || reg == 5)) return "FS or GS (80386)"
    if (code in undefined_reg && (index(undefined_reg[code], reg) || (b >= 192 && undefined_reg[code] == "m")))
        return "not a documented 8086 instruction"
    if ((code == "D4" || code == "D5") && modrm != "0A")
        return "aam or aad with a base other than 10, which the V20 ignores"
    return ""
}

# Why the 8087 instruction of escape "code" and second byte "modrm", behind
# the prefixes "lead" (as hex digits), is not right for the 8087, or "" if
# it is.
function x87_fault(code, modrm, lead,    esc, b, reg, form, name) {
    esc = hex(code)
    b = hex(modrm)
    reg = int(b / 8) % 8
    if (b >= 192) {
        form = code modrm
        if (!((esc, b) in x87_register_form)) return form in later_x87 ? later_x87[form] : "not an 8087 instruction"
    } else {
        form = code "/" reg
        if (!index(x87_memory_forms[esc], reg)) return "not an 8087 instruction"
    }
    if (lead == "9B" || (lead ~ /^9B(26|2E|36|3E)$/)) return ""
    if (index(lead, "9B")) return "prefixes out of order: FWAIT, then at most one segment override, must come right before the escape"
    if (!(form in no_wait_form)) return "8087 instruction without an FWAIT before it"
    name = no_wait_form[form]
    if (!((function_name, name) in allowed_entry)) return "non-waiting " name " in a function not listed for it"
    used_entry[function_name, name] = 1
    return ""
}

function check_instruction(    count, byte, i, code, lead, modrm, why, is_x87, waits) {
    count = split(bytes_text, byte, " ")
    # Prefixes: FWAIT, segment overrides, lock and repeat. A later
    # processor's prefix is taken as the opcode, which it fails as.
    lead = ""
    for (i = 1; i < count && byte[i] ~ /^(9B|26|2E|36|3E|F0|F2|F3)$/; i++)
        lead = lead byte[i]
    code = byte[i]
    modrm = i < count ? byte[i + 1] : ""
    why = opcode_fault(code, modrm)
    if (why == "" && instruction ~ /^\?\?\?\?/) why = "not an instruction of this processor family"
    is_x87 = code ~ /^D[89A-F]$/ && modrm != ""
    if (why == "" && is_x87) why = x87_fault(code, modrm, lead)
    if (why != "") report(why)

    waits = (count == 1 && code == "9B") || (is_x87 && lead ~ /^9B/)
    if (store_pending && waits) store_pending = 0
    else if (store_pending && !is_x87) store_not_waited_for()
    if (is_x87 && hex(modrm) < 192 && index(x87_stores[code], int(hex(modrm) / 8) % 8)) remember_store()
}

END {
    if (store_pending) store_not_waited_for()
    if (every_allowed_used)
        for (key in allowed_entry)
            if (!(key in used_entry)) {
                split(key, part, SUBSEP)
                print allowed_name ": " part[1] " " part[2] ": listed, but nothing there needs it"
                faults++
            }
    printf "check-8086: %d instructions in %d objects and modules: %s\n", instructions, units, \
        faults ? faults " faults" : "8086 and 8087 code only" > "/dev/stderr"
    exit faults ? 1 : 0
}
