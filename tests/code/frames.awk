# Reads wdis listings, each behind a line "@unit NAME", and prints one line
# for every function that breaks the chain of frames through which a
# run-time error finds the command logic's call that led to it:
#
#   UNIT: FUNCTION: WHY
#
# A frame is "push bp" then "mov bp,sp" at a function's start: the walk
# reads the link at [bp] and the return point at [bp+2]. The rules:
#
# - Every function that the command logic calls or jumps to, outside its
#   own object's code, has a frame: the return point of that frame is the
#   command logic's call. So has every function that the code run under
#   such a frame jumps to right after it has dropped the frame ("pop bp",
#   then a jump for a call and return), which takes over the return point.
#   The code run under a frame is the function's own and what it jumps or
#   runs on into. A function whose code is not in the listings fails too.
#   Only a function in which no run-time error can arise may go without:
#   one that calls nothing, jumps nowhere outside its own code, and holds
#   no interrupt (a system call), division or 8087 instruction.
# - In compiled code (a module whose source ends in .cpp), every function
#   that copies BP, the frame address, to another register has a frame, and
#   so has every function that calls one, which may take its caller's frame
#   from the link; and nothing writes BP but the frame's "mov bp,sp" and a
#   "pop bp", so that BP is a frame wherever the walk may start. (A "push
#   bp" inside a function saves BP around a BIOS or system call that may
#   change it.) A function that saves registers first and then makes a
#   frame for its locals has its return point above them, not at [bp+2]:
#   only one in which no error can arise may do so, so that no walk starts
#   under that frame.
#
# The variable "command" names the folder of the command logic's sources:
# the units whose module (the source that wdis names) lies there are the
# command logic.

function framed(f) { return first[f] == "push bp" && second[f] == "mov bp,sp" }

function fault(f, why) {
    printf "%s: %s: %s\n", unit_of[f], name_of[f], why
    faults++
}

function is_symbol(operand) {
    return operand !~ /^L\$[0-9]+$/ && operand !~ /\[|ptr / && operand !~ /^([abcd][xlh]|[sd]i|[bs]p)$/
}

# The functions that a name called from the unit "from" may be, in "found":
# the unit's own if it has one, else every unit's but those local to another
# unit. Returns how many.
function definitions(name, from,    count, i) {
    split("", found)
    if ((from, name) in function_of) {
        found[1] = function_of[from, name]
        return 1
    }
    if (name ~ /<unique>::/) return 0
    count = 0
    for (i = 1; i <= units; i++)
        if ((unit_name[i], name) in function_of) found[++count] = function_of[unit_name[i], name]
    return count
}

function reach(f) {
    if (!(f in reached)) {
        reached[f] = 1
        added = 1
    }
    run_under_frame(f)
}

function run_under_frame(f) {
    if (!(f in under_frame)) {
        under_frame[f] = 1
        added = 1
    }
}

function end_region() {
    labels = 0
    local_labels = 0
    open_labels = 0
    current = 0
}

/^@unit / {
    unit = substr($0, 7)
    unit_name[++units] = unit
    end_region()
    next
}

/^Module: / {
    module = substr($0, 9)
    folder = module
    sub(/\/[^\/]*$/, "", folder)
    is_command[unit] = folder == command
    if (is_command[unit]) command_units++
    compiled[unit] = module ~ /\.cpp$/
    next
}

/^(Segment|Comdat): / {
    end_region()
    comdat = $1 == "Comdat:"
    next
}

# A label: "0012<tabs>name:". Internal labels are L$ and a number.
/^[0-9A-F]+\t+[^\t]/ {
    label = $0
    sub(/^[0-9A-F]+\t+/, "", label)
    sub(/:$/, "", label)
    if (label ~ /^L\$[0-9]+$/) local_label[++local_labels] = label
    else label_text[++labels] = label
    next
}

# An instruction: "0012  55<tabs>push<tabs>bp", or, when its bytes are
# many, the bytes alone and the instruction on the next line. Data has
# spaces after its bytes. The labels before it, when they are followed by
# code, name one function, which runs on from the one before unless that
# one ended in a return or a jump.
/^[0-9A-F]+  [0-9A-F][0-9A-F]( [0-9A-F][0-9A-F])*(\t|$)/ {
    instruction = $0
    if (instruction ~ /\t/) sub(/^[^\t]*\t+/, "", instruction)
    else if ((getline instruction) > 0) sub(/^\t+/, "", instruction)
    gsub(/\t+/, " ", instruction)
    sub(/ +$/, "", instruction)
    mnemonic = instruction
    sub(/ .*/, "", mnemonic)
    operands = instruction
    sub(/^[^ ]* ?/, "", operands)
    if (labels) {
        previous = current
        current = ++functions
        unit_of[current] = unit
        name_of[current] = label_text[labels]
        in_comdat[current] = comdat
        for (i = 1; i <= labels; i++) function_of[unit, label_text[i]] = current
        if (previous && last_mnemonic !~ /^(ret|retf|iret|jmp)$/) {
            runs_into[previous] = current
            may_raise[previous] = 1
        }
        labels = 0
        position = 0
    }
    for (i = 1; i <= local_labels; i++) {
        local_of[unit, local_label[i]] = current
        epilogue[unit, local_label[i]] = 1
        open_label[++open_labels] = unit SUBSEP local_label[i]
    }
    local_labels = 0
    # A label from which only a frame's end and a return follow: a shared
    # epilogue, which other functions jump into without a risk of an error.
    if (open_labels) {
        if (instruction !~ /^(mov sp,bp|pop [a-z][a-z]|ret)$/)
            for (i = 1; i <= open_labels; i++) delete epilogue[open_label[i]]
        if (mnemonic == "ret" || instruction !~ /^(mov sp,bp|pop [a-z][a-z])$/) open_labels = 0
    }
    if (!current) next
    position++
    if (position == 1) first[current] = instruction
    if (position == 1) saving = 1
    if (position == 2) second[current] = instruction
    if ((mnemonic == "call" || mnemonic == "jmp") && is_symbol(operands)) {
        edges++
        edge_from[edges] = current
        edge_to[edges] = operands
        edge_kind[edges] = mnemonic == "jmp" && last_instruction == "pop bp" ? "tail" : mnemonic
    }
    if (mnemonic ~ /^(j|loop)/ && operands ~ /^L\$[0-9]+$/) {
        jumps++
        jump_from[jumps] = current
        jump_to[jumps] = unit SUBSEP operands
    } else if (mnemonic ~ /^(call|jmp|int|into|div|idiv|wait|f)/) {
        may_raise[current] = 1
    }
    before = last_instruction
    last_instruction = instruction
    last_mnemonic = mnemonic
    # Still in the pushes that open the function.
    opening = saving
    saving = saving && mnemonic == "push"
    if (!compiled[unit]) next
    if (operands ~ /,bp$/ && instruction != "mov sp,bp") reads_bp[current] = 1
    if (instruction == "mov bp,sp" && position > 2 && opening && before == "push bp")
        late_frame[current] = 1
    else if (operands ~ /^bp(,|$)/ && mnemonic != "push" && mnemonic != "pop" &&
             !(instruction == "mov bp,sp" && position == 2 && first[current] == "push bp"))
        writes_bp[current] = instruction
    next
}

END {
    if (!command_units) {
        print "no unit of the command logic (sources in " command ") among the listings"
        exit 1
    }
    # The command logic's calls into other code.
    for (e = 1; e <= edges; e++) {
        from = unit_of[edge_from[e]]
        if (!is_command[from]) continue
        if ((from, edge_to[e]) in function_of && !in_comdat[function_of[from, edge_to[e]]]) continue
        count = definitions(edge_to[e], from)
        if (!count) {
            printf "%s: %s: calls %s, whose code is not in the listings\n", from, name_of[edge_from[e]], edge_to[e]
            faults++
        }
        for (i = 1; i <= count; i++) reach(found[i])
    }
    # What runs under their frames, and what that hands the return point to.
    do {
        added = 0
        for (j = 1; j <= jumps; j++)
            if ((jump_from[j] in under_frame) && (jump_to[j] in local_of)) run_under_frame(local_of[jump_to[j]])
        for (f in runs_into)
            if (f in under_frame) run_under_frame(runs_into[f])
        for (e = 1; e <= edges; e++) {
            if (!(edge_from[e] in under_frame) || edge_kind[e] != "tail") continue
            count = definitions(edge_to[e], unit_of[edge_from[e]])
            for (i = 1; i <= count; i++) reach(found[i])
        }
    } while (added)
    for (j = 1; j <= jumps; j++)
        if (local_of[jump_to[j]] != jump_from[j] && !(jump_to[j] in epilogue)) may_raise[jump_from[j]] = 1
    for (f = 1; f <= functions; f++) {
        if (f in reached) {
            services++
            if (!framed(f) && (f in may_raise))
                fault(f, "reached from the command logic without a frame, and an error can arise in it")
        }
        if (f in reads_bp) {
            readers++
            if (!framed(f)) fault(f, "reads BP without a frame")
        }
        if (f in writes_bp) fault(f, "writes BP: " writes_bp[f])
        if ((f in late_frame) && (f in may_raise))
            fault(f, "makes its frame after saving registers, and an error can arise in it")
    }
    for (e = 1; e <= edges; e++) {
        f = edge_from[e]
        if (edge_kind[e] != "call" || framed(f) || (f in told)) continue
        count = definitions(edge_to[e], unit_of[f])
        for (i = 1; i <= count; i++)
            if ((found[i] in reads_bp) && !(f in told)) {
                told[f] = 1
                fault(f, "calls " name_of[found[i]] ", which reads BP, without a frame")
            }
    }
    printf "check-frames: %d functions, %d reached from the command logic, %d reading BP: %s\n", functions,
           services, readers, faults ? faults " faults" : "every frame in place" > "/dev/stderr"
    if (faults)
        print "check-frames: the frame rule (doc/error-location.md): a run-time service that the command logic " \
              "calls has a frame (LAPDOZER_FRAMED) unless no error can arise in it; so has every function that " \
              "reads its frame, and every one that calls such a reader; nothing else writes BP" > "/dev/stderr"
    exit faults ? 1 : 0
}
