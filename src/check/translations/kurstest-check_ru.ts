<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>BankCheck</name>
    <message>
        <source>not valid UTF-8, though the file starts with the UTF-8 byte-order mark</source>
        <translation>не UTF-8, хотя файл начинается с метки порядка байтов UTF-8</translation>
    </message>
    <message>
        <source>UTF-8 mixed with another encoding: the program reads it all as Windows-1251; save the whole file in one encoding</source>
        <translation>UTF-8 вперемешку с другой кодировкой: программа прочтёт всё как Windows-1251; сохраните весь файл в одной кодировке</translation>
    </message>
    <message>
        <source>looks like KOI8-R, not Windows-1251 or UTF-8: save it again as UTF-8</source>
        <translation>похоже на KOI8-R, а не на Windows-1251 или UTF-8: пересохраните файл в UTF-8</translation>
    </message>
    <message>
        <source>looks like CP866 (DOS), not Windows-1251 or UTF-8: save it again as UTF-8</source>
        <translation>похоже на CP866 (DOS), а не на Windows-1251 или UTF-8: пересохраните файл в UTF-8</translation>
    </message>
    <message>
        <source>byte 0x98 is no Windows-1251 character, and the file is not UTF-8 either</source>
        <translation>байт 0x98 не является символом Windows-1251, а UTF-8 этот файл тоже не является</translation>
    </message>
    <message>
        <source>byte 26 ends the bank here: the program reads nothing after it</source>
        <translation>байт 26 здесь заканчивает банк: дальше программа ничего не читает</translation>
    </message>
    <message>
        <source>byte 26 cuts this line: the program shows nothing after it</source>
        <translation>байт 26 обрывает строку: что после него, программа не показывает</translation>
    </message>
    <message>
        <source>carriage return without a line feed: the program does not end the line there, and the text runs together</source>
        <translation>возврат каретки без перевода строки: программа не заканчивает здесь строку, и текст сливается</translation>
    </message>
    <message>
        <source>NUL byte: the question band drops the rest of this line and its line break</source>
        <translation>байт NUL: в поле вопроса пропадут остаток строки и её перенос</translation>
    </message>
    <message>
        <source>empty line after the last block: the program asks it as a blank question</source>
        <translation>пустая строка после последнего блока: программа задаст её как пустой вопрос</translation>
    </message>
    <message>
        <source>empty block: the program asks it as a blank question</source>
        <translation>пустой блок: программа задаст его как пустой вопрос</translation>
    </message>
    <message>
        <source>the last block has only %1 of its 4 lines</source>
        <translation>в последнем блоке строк: %1 из 4</translation>
    </message>
    <message>
        <source>option starts with a Latin &quot;%1)&quot;, not the Cyrillic &quot;%2&quot;</source>
        <translation>вариант начинается с латинского «%1)», а не с кириллического «%2»</translation>
    </message>
    <message>
        <source>option does not start with &quot;%1&quot;</source>
        <translation>вариант не начинается с «%1»</translation>
    </message>
    <message>
        <source>leading spaces</source>
        <translation>пробелы в начале строки</translation>
    </message>
    <message>
        <source>trailing spaces</source>
        <translation>пробелы в конце строки</translation>
    </message>
    <message>
        <source>a word wider than the question band: it is cut off at the right edge</source>
        <translation>слово шире поля вопроса: оно обрезается у правого края</translation>
    </message>
    <message>
        <source>the block takes %1 rows in the question band, which shows %2: the last rows are hidden</source>
        <translation>блок занимает в поле вопроса строк: %1, а видно только %2: последние строки скрыты</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>файл не найден</translation>
    </message>
    <message>
        <source>not a regular file: the program refuses it</source>
        <translation>это не обычный файл: программа его не примет</translation>
    </message>
    <message>
        <source>larger than 16 MB: the program refuses it</source>
        <translation>больше 16 МБ: программа его не примет</translation>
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
        <source>looks like UTF-16: save it again as UTF-8 or Windows-1251</source>
        <translation>похоже на UTF-16: пересохраните файл в UTF-8 или Windows-1251</translation>
    </message>
    <message>
        <source>no question blocks</source>
        <translation>нет ни одного блока вопросов</translation>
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
        <source>%1: not read</source>
        <translation>%1: не прочитан</translation>
    </message>
    <message>
        <source>%1: %2, %3 blocks, at most %4 points (grade %5)</source>
        <translation>%1: %2, блоков: %3, не больше %4 баллов (оценка %5)</translation>
    </message>
    <message>
        <source>not converted: correct the errors first</source>
        <translation>не преобразован: сначала исправьте ошибки</translation>
    </message>
    <message>
        <source>not converted: the bank is not UTF-8</source>
        <translation>не преобразован: банк не в UTF-8</translation>
    </message>
    <message>
        <source>not converted: the copy would replace the bank itself</source>
        <translation>не преобразован: копия заменила бы сам банк</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no Windows-1251 code</source>
        <translation>для «%1» нет кода в Windows-1251</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>не удаётся записать %1: %2</translation>
    </message>
    <message>
        <source>too few blocks (%1): the key&apos;s positions %2 to %3 are never asked, so the best result is %4 points (grade %5)</source>
        <translation>мало блоков (%1): позиции ключа с %2 по %3 не задаются, поэтому можно набрать не больше %4 баллов (оценка %5)</translation>
    </message>
    <message>
        <source>%1: %2, 1 block, at most %3 points (grade %4)</source>
        <translation>%1: %2, 1 блок, не больше %3 баллов (оценка %4)</translation>
    </message>
    <message>
        <source>empty line inside the bank: every later block is shifted by one line</source>
        <translation>пустая строка внутри банка: все следующие блоки сдвинуты на одну строку</translation>
    </message>
    <message>
        <source>line feed inside the line: the saved bank would end the line there, and every later line would move down by one</source>
        <translation>перевод строки внутри строки: в сохранённом банке строка закончится здесь, и все следующие строки сдвинутся на одну</translation>
    </message>
</context>
<context>
    <name>Usage</name>
    <message>
        <source>Usage: kurstest-check [--to-cp1251 OUT] FILE...</source>
        <translation>Использование: kurstest-check [--to-cp1251 КОПИЯ] ФАЙЛ...</translation>
    </message>
    <message>
        <source>Checks kurstest question banks as the program will read and show them.

  --to-cp1251 OUT  write a Windows-1251, CR LF copy of one clean UTF-8 bank to OUT
  --help           show this help
  --version        show the version

Exit status: 0 when every bank is clean, 1 when there are only warnings,
2 when a bank has an error or the command line is wrong.</source>
        <translation>Проверяет банки вопросов kurstest так, как их прочтёт и покажет программа.

  --to-cp1251 КОПИЯ  записать в КОПИЮ банк без ошибок из UTF-8 в Windows-1251 с CR LF
  --help             показать эту справку
  --version          показать версию

Код выхода: 0, если все банки в порядке; 1, если есть только предупреждения;
2, если в банке есть ошибка или неверна командная строка.</translation>
    </message>
    <message>
        <source>kurstest-check: this system cannot convert Windows-1251 text</source>
        <translation>kurstest-check: эта система не может преобразовывать текст Windows-1251</translation>
    </message>
    <message>
        <source>%1: Windows-1251 copy written to %2</source>
        <translation>%1: копия в Windows-1251 записана в %2</translation>
    </message>
</context>
</TS>
