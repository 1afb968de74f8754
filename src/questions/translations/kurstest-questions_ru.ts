<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Messages</name>
    <message>
        <source>the ANSWER line names no option</source>
        <translation>строка ANSWER не называет ни одного варианта</translation>
    </message>
    <message>
        <source>&quot;ANSWER: %1&quot; is not one letter: a kurstest question has one right answer</source>
        <translation>«ANSWER: %1» — не одна буква: у вопроса kurstest один верный ответ</translation>
    </message>
    <message>
        <source>&quot;ANSWER: %1&quot; names none of the options</source>
        <translation>«ANSWER: %1» не называет ни одного из вариантов</translation>
    </message>
    <message>
        <source>%1 options: a kurstest question has %2</source>
        <translation>вариантов: %1, а у вопроса kurstest их %2</translation>
    </message>
    <message>
        <source>the question takes %1 lines, and Aiken wants one: they are joined with spaces</source>
        <translation>вопрос занимает строк: %1, а в Aiken он занимает одну: строки соединены через пробел</translation>
    </message>
    <message>
        <source>an ANSWER line without a question</source>
        <translation>строка ANSWER без вопроса</translation>
    </message>
    <message>
        <source>no ANSWER line after its options</source>
        <translation>после вариантов нет строки ANSWER</translation>
    </message>
    <message>
        <source>option starts with a Latin &quot;%1&quot;, not the Cyrillic &quot;%2&quot;: it is written back with &quot;%2&quot;</source>
        <translation>вариант начинается с латинского «%1», а не с кириллического «%2»: в банк он будет записан с «%2»</translation>
    </message>
    <message>
        <source>option does not start with &quot;%1&quot;: the line is kept whole, and written back after &quot;%1 &quot;</source>
        <translation>вариант не начинается с «%1»: строка сохранится целиком и будет записана после «%1 »</translation>
    </message>
    <message>
        <source>more than %1 blocks: the program refuses this bank</source>
        <translation>больше %1 блоков: программа не примет этот банк</translation>
    </message>
    <message>
        <source>the program cannot read it: %1</source>
        <translation>программа не может его прочитать: %1</translation>
    </message>
    <message>
        <source>no question blocks</source>
        <translation>нет ни одного блока вопросов</translation>
    </message>
    <message>
        <source>no question text: the program would show an empty line</source>
        <translation>нет текста вопроса: программа показала бы пустую строку</translation>
    </message>
    <message>
        <source>the question</source>
        <extracomment>after &quot;in&quot;: &quot;a line break in the question&quot;</extracomment>
        <translation>вопросе</translation>
    </message>
    <message>
        <source>option %1</source>
        <translation>варианте %1</translation>
    </message>
    <message>
        <source>a line break in %1: a bank line holds no line break</source>
        <translation>перевод строки в %1: строка банка не может содержать перевод строки</translation>
    </message>
    <message>
        <source>control character %1 in %2</source>
        <translation>управляющий символ %1 в %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; in %2 has no Windows-1251 code</source>
        <translation>символа «%1» в %2 нет в Windows-1251</translation>
    </message>
    <message>
        <source>the question starts with U+FEFF, which the program takes for a byte-order mark</source>
        <translation>вопрос начинается с U+FEFF, а программа примет его за метку порядка байтов</translation>
    </message>
    <message>
        <source>past the %1 questions the program reads</source>
        <translation>после %1 вопросов, которые читает программа</translation>
    </message>
    <message>
        <source>no questions to write</source>
        <translation>нет вопросов для записи</translation>
    </message>
    <message>
        <source>question %1: %2</source>
        <translation>вопрос %1: %2</translation>
    </message>
    <message>
        <source>larger than 16 MB: the program would refuse it</source>
        <translation>больше 16 МБ: программа его не приняла бы</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>не удалось записать %1: %2</translation>
    </message>
    <message>
        <source>%1 is a link, which is never written through: not replaced</source>
        <translation>%1 — ссылка, а через ссылку ничего не записывается: он не заменён</translation>
    </message>
    <message>
        <source>%1 is not a regular file: not replaced</source>
        <translation>%1 — не обычный файл: он не заменён</translation>
    </message>
    <message>
        <source>cannot read %1 to keep a copy of it: not replaced</source>
        <translation>не удалось прочитать %1, чтобы сохранить его копию: он не заменён</translation>
    </message>
    <message>
        <source>cannot keep the old bank as %1, so %2 was not replaced: %3</source>
        <translation>не удалось сохранить прежний банк как %1, поэтому %2 не заменён: %3</translation>
    </message>
    <message>
        <source>question left out: %1</source>
        <translation>вопрос пропущен: %1</translation>
    </message>
    <message>
        <source>error</source>
        <translation>ошибка</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>предупреждение</translation>
    </message>
    <message>
        <source>an essay question ({}): not multiple choice</source>
        <translation>вопрос-эссе ({}): не вопрос с выбором ответа</translation>
    </message>
    <message>
        <source>a numeric question ({#…}): not multiple choice</source>
        <translation>числовой вопрос ({#…}): не вопрос с выбором ответа</translation>
    </message>
    <message>
        <source>a true/false question ({T} or {F}): not multiple choice</source>
        <translation>вопрос «верно/неверно» ({T} или {F}): не вопрос с выбором ответа</translation>
    </message>
    <message>
        <source>a matching question (-&gt;): not multiple choice</source>
        <translation>вопрос на соответствие (-&gt;): не вопрос с выбором ответа</translation>
    </message>
    <message>
        <source>its title has no closing &quot;::&quot;</source>
        <translation>у заголовка вопроса нет закрывающего «::»</translation>
    </message>
    <message>
        <source>no answers in braces: a description, not a question</source>
        <translation>нет ответов в фигурных скобках: это описание, а не вопрос</translation>
    </message>
    <message>
        <source>the &quot;{&quot; of its answers is never closed</source>
        <translation>скобка «{» перед ответами нигде не закрыта</translation>
    </message>
    <message>
        <source>more than one set of answers in braces</source>
        <translation>больше одного набора ответов в фигурных скобках</translation>
    </message>
    <message>
        <source>no question text</source>
        <translation>нет текста вопроса</translation>
    </message>
    <message>
        <source>the answers stand inside the question: it shows _____ in their place</source>
        <translation>ответы стоят внутри вопроса: на их месте будет показано _____</translation>
    </message>
    <message>
        <source>an [html] question: its tags are dropped</source>
        <translation>вопрос [html]: его теги отброшены</translation>
    </message>
    <message>
        <source>text before its first answer, which must start with = or ~</source>
        <translation>текст перед первым ответом, а ответ должен начинаться с = или ~</translation>
    </message>
    <message>
        <source>a short-answer question (only = answers): not multiple choice</source>
        <translation>вопрос с кратким ответом (только ответы =): не вопрос с выбором ответа</translation>
    </message>
    <message>
        <source>no right answer (=)</source>
        <translation>нет верного ответа (=)</translation>
    </message>
    <message>
        <source>%1 right answers (=): a kurstest question has one</source>
        <translation>верных ответов (=): %1, а у вопроса kurstest он один</translation>
    </message>
    <message>
        <source>%1 answers: a kurstest question has %2</source>
        <translation>ответов: %1, а у вопроса kurstest их %2</translation>
    </message>
    <message>
        <source>answer weights (%…%): a kurstest question has one right answer and no part marks</source>
        <translation>веса ответов (%…%): у вопроса kurstest один верный ответ и нет частичных баллов</translation>
    </message>
    <message>
        <source>feedback dropped: a bank has none</source>
        <translation>отзывы отброшены: в банке их нет</translation>
    </message>
    <message>
        <source>a kurstest bank</source>
        <translation>банк kurstest</translation>
    </message>
    <message>
        <source>marked text</source>
        <translation>размеченный текст</translation>
    </message>
    <message>
        <source>not a kind of question file kurstest-editor knows: neither a kurstest bank, nor Aiken, GIFT or marked text</source>
        <translation>kurstest-editor не знает такого файла вопросов: это не банк kurstest, не Aiken, не GIFT и не размеченный текст</translation>
    </message>
    <message>
        <source>or</source>
        <translation>или</translation>
    </message>
    <message>
        <source>first</source>
        <extracomment>in &quot;the first course&apos;s key&quot;</extracomment>
        <translation>первого</translation>
    </message>
    <message>
        <source>second</source>
        <translation>второго</translation>
    </message>
    <message>
        <source>questions </source>
        <translation>вопросы </translation>
    </message>
    <message>
        <source>lines </source>
        <translation>строки </translation>
    </message>
    <message>
        <source>and</source>
        <translation>и</translation>
    </message>
    <message>
        <source>cannot take any position of the key: no right option is marked</source>
        <translation>не может встать ни на одну позицию ключа: не отмечен верный ответ</translation>
    </message>
    <message>
        <source>cannot take %1: its right option is pinned at %2</source>
        <translation>не может встать под буквой %1: верный ответ закреплён за буквой %2</translation>
    </message>
    <message>
        <source>cannot take %1: a wrong option is pinned there</source>
        <translation>не может встать под буквой %1: там закреплён неверный ответ</translation>
    </message>
    <message>
        <source>no layout fits the %1 course&apos;s key: %2 %3 %4 %5, and </source>
        <translation>ключ %1 курса не подходит: %2 %3 %4 верный ответ под буквой %5, а </translation>
    </message>
    <message>
        <source>position</source>
        <translation>позиция</translation>
    </message>
    <message>
        <source>positions</source>
        <translation>позиции</translation>
    </message>
    <message>
        <source>wants</source>
        <translation>ждёт</translation>
    </message>
    <message>
        <source>want</source>
        <translation>ждут</translation>
    </message>
    <message>
        <source>no question can have its right option there</source>
        <translation>так не может встать ни один вопрос</translation>
    </message>
    <message>
        <source>only %1 can have their right option there (%2)</source>
        <translation>так могут встать только %1 (%2)</translation>
    </message>
    <message>
        <source>one question</source>
        <translation>один вопрос</translation>
    </message>
    <message numerus="yes">
        <source>%n questions</source>
        <translation>
            <numerusform>%n вопрос</numerusform>
            <numerusform>%n вопроса</numerusform>
            <numerusform>%n вопросов</numerusform>
        </translation>
    </message>
    <message>
        <source>question %1 %2</source>
        <translation>вопрос %1 %2</translation>
    </message>
    <message>
        <source>too few questions (%1): the key&apos;s positions %2 to %3 are never asked, so the best result is %4 points (grade %5)</source>
        <translation>мало вопросов (%1): позиции ключа с %2 по %3 не задаются, поэтому можно набрать не больше %4 баллов (оценка %5)</translation>
    </message>
    <message>
        <source>goes to position %1, after the key&apos;s %2: no answer to it is ever scored</source>
        <translation>встанет на позицию %1, после %2 позиций ключа: ответ на него не оценивается</translation>
    </message>
    <message>
        <source>no option marked right with + or *</source>
        <translation>ни один вариант не отмечен как верный знаком + или *</translation>
    </message>
    <message>
        <source>%1 options marked right (lines %2): a kurstest question has one right answer</source>
        <translation>вариантов отмечено верными: %1 (строки %2), а у вопроса kurstest один верный ответ</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>нет такого файла</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>larger than 16 MB: the program refuses it</source>
        <translation>больше 16 МБ: программа его не примет</translation>
    </message>
    <message>
        <source>not a text file: a NUL byte on line %1</source>
        <translation>не текстовый файл: байт NUL в строке %1</translation>
    </message>
    <message>
        <source>not a text file: control character U+%1 on line %2</source>
        <translation>не текстовый файл: управляющий символ U+%1 в строке %2</translation>
    </message>
    <message>
        <source>cannot read it: %1</source>
        <translation>не удалось прочитать: %1</translation>
    </message>
    <message>
        <source>not a text file: byte 0x98 on line %1 is no Windows-1251 character, and the file is not UTF-8 either</source>
        <translation>не текстовый файл: байт 0x98 в строке %1 не является символом Windows-1251, а UTF-8 этот файл тоже не является</translation>
    </message>
</context>
</TS>
